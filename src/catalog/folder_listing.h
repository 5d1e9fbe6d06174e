// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik {

// What a file list needs to know of one folder entry.
struct FolderEntry {
    enum class Kind {
        RegularFile,  // a regular file, also when reached through a symbolic link
        Folder,       // a folder, also when reached through a symbolic link
        Other,        // a dangling link, a pipe, a socket or a device
    };
    std::string name;  // the entry's name as the system gives it (bytes)
    Kind kind = Kind::Other;
    std::int64_t size = 0;
    // Last-write time in seconds since 1970-01-01 UTC, truncated to an even second: the lists
    // show and order times at two-second resolution.
    std::int64_t modifiedTime = 0;
};

// Every entry of `folder` but "." and "..", hidden ones included, sorted by the bytes of their
// names. The system hands entries out in an order that changes from one filesystem (and one
// run) to the next; the lists show them sorted so that every refresh gives the same rows.
// A folder that cannot be listed gives no entries.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder);

// Whether `folder` has at most `count` entries but "." and "..": the names are read up to one
// past the count, nothing about them is asked. A folder that cannot be listed has none.
bool FolderHoldsAtMost(const std::filesystem::path& folder, std::size_t count);

// A time in seconds truncated to the even second at or before it.
std::int64_t EvenSecond(std::int64_t seconds);

}  // namespace zarnik
