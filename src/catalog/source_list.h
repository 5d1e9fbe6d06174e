// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarnik {

class TranslationTable;

// One row of the Split page's file list.
struct SourceRow {
    std::string name;               // Name: the file name as listed (bytes)
    std::int64_t size = 0;          // the file's size in bytes
    std::string sizeText;           // Size: `size` grouped with the active separator
    std::int64_t modifiedTime = 0;  // Date / Time: seconds since 1970 UTC, even
    // Portions: the estimated count, grouped; absent in free-space mode.
    std::optional<std::string> portionsText;
};

// The portion size that stands for "Use free disk space".
inline constexpr std::int64_t kFreeSpacePortionSize = -1;

// The estimated number of portions of a file of `size` bytes at `portionSize`: size div
// portionSize + 1, 0 for a portion size of 0, nothing in free-space mode (any negative size).
// The estimate takes no account of the header or of compression.
std::optional<std::int64_t> EstimatedPortions(std::int64_t size, std::int64_t portionSize);

// The rows of the Split page's list for `folder` ("?" or an empty path gives no rows): every
// regular file, hidden ones included, links to files followed, in the order of the names'
// bytes. With `onlySplittable`, rows whose estimate is exactly 1 are left out; the filter has
// no effect in free-space mode, where there is no estimate.
std::vector<SourceRow> ListSourceFiles(const std::filesystem::path& folder, std::int64_t portionSize,
                                       bool onlySplittable, const TranslationTable& text);

}  // namespace zarnik
