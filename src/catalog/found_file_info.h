// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "core/format/format.h"

namespace zarnik {

class TranslationTable;

// What the search results window shows about the path selected in its list.
struct FoundFileInfo {
    enum class Status {
        Error,     // the file cannot be opened or read
        No,        // not a split file: no format marker, or a header cut short
        Zarnik10,  // a first portion of the older format (marker 0xEC)
        Zarnik15,  // a first portion of the current format (marker 0xED)
        Sealed,    // a password-protected first portion: its name and size are sealed
    };
    Status status = Status::Error;
    std::string fileName;      // the path's file name (bytes)
    std::string originalName;  // split files: the last component of the stored path, display text
    std::string sizeText;      // split files: the size text as stored
    // True for a split file: the only case in which OK accepts the selection.
    bool splitFile = false;
};

// Opens `path`, reads its header and closes it again. A header that ends before its second
// field end byte (an empty file too) is treated as no split file: its fields are incomplete,
// and a rebuild of it could only fail.
// A file named "*.exe" (any letter case) is read as a self-rebuilding first portion when
// `stubSizes` is given: its header is looked for behind the stubs, and it is no split file
// when none holds one.
FoundFileInfo DescribeFoundFile(const std::filesystem::path& path, const StubSizeList* stubSizes = nullptr);

// The four information labels of the results window in the active language: file name,
// split-file status, original name, original size. Each starts with its caption
// ("File Name :", ...); for example "Original Size : 1,234,567 bytes".
std::array<std::string, 4> FoundFileLabels(const FoundFileInfo& info, const TranslationTable& text);

}  // namespace zarnik
