// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zarnik {

// Verdicts of a byte-for-byte comparison; each is shown as the text of its key.
enum class CompareResult { Same, Different, CantOpen1, CantOpen2, CantRead1, CantRead2, Cancelled };

// The translation key of a verdict ("CompareSame", ..., "Cancelled").
const char* CompareResultKey(CompareResult result);

struct CompareCallbacks {
    // The maximum of the progress bar (the first file's size) once it is known.
    std::function<void(std::int64_t)> setMaximum;
    // Bytes of the first file compared so far; called before each block is compared,
    // where the caller may process pending events.
    std::function<void(std::int64_t)> progress;
    // Read between blocks: true once the user asked to cancel.
    std::function<bool()> cancelled;
};

// Compares two files byte for byte: sizes first (files of different lengths are decided
// without reading), then block by block.
CompareResult CompareFiles(const std::filesystem::path& first, const std::filesystem::path& second,
                           const CompareCallbacks& callbacks);

}  // namespace zarnik
