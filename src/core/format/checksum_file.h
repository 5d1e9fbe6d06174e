// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik {

// The checksum file NAME.sha256 beside the portions of a set, in the format that
// `sha256sum -c` reads: one line "<64 hex>  <file name>" per portion, in portion order.
// The rebuilt file's line comes last behind "# ": sha256sum skips lines that begin with '#',
// so checking the set's folder passes whether or not the original file lies there, and
// `sed -n 's/^# //p' NAME.sha256 | sha256sum -c` checks a rebuilt file. A name holding a
// backslash, a newline or a carriage return is escaped as sha256sum does: the line starts
// with a backslash and the name carries \\, \n and \r.
struct ChecksumEntry {
    std::string sha256;  // 64 lower-case hex digits
    std::string name;    // bare file name, raw bytes
};

struct ChecksumList {
    std::vector<ChecksumEntry> portions;
    std::optional<ChecksumEntry> original;

    // The portion line of `name` (exact spelling), or none.
    const ChecksumEntry* Find(std::string_view name) const;
};

// The checksum file's name for a set: the portion base name (which ends with a dot) + "sha256".
std::string ChecksumFileName(std::string_view portionBase);

// One line in sha256sum's format, with its newline.
std::string FormatChecksumLine(std::string_view sha256, std::string_view name);
// The whole file's text.
std::string FormatChecksumFile(const ChecksumList& list);

// Writes the file whole as an unnamed file in its folder and links it into place, so an
// existing file of that name is replaced whole or not at all. False on any failure. A split
// writes its checksum file through its own outputs instead, which never replace a file the
// person did not agree to replace.
bool WriteChecksumFile(const std::filesystem::path& path, const ChecksumList& list);

enum class ChecksumFileStatus {
    Ok,
    Missing,     // nothing at all under the name
    NotRegular,  // a folder, a FIFO, a device, or a link to one of them
    Unreadable,  // it cannot be opened or read (a link loop or a dangling link among them)
    Malformed,   // a line does not parse, or no line names a portion
};

// Reads a checksum file; only a regular file is read, and the open never waits. Lines that
// begin with '#', other than the rebuilt file's line, and empty lines are skipped as sha256sum
// skips them. Any other line that does not parse makes the whole file Malformed: evidence is
// never dropped a line at a time. `badLine`, when given, gets the number (from 1) of that
// line, or 0 when the file names no portion at all.
ChecksumFileStatus ReadChecksumFile(const std::filesystem::path& path, ChecksumList& list,
                                    std::int64_t* badLine = nullptr);
// Parses the text of a checksum file.
ChecksumFileStatus ParseChecksumFile(std::string_view text, ChecksumList& list,
                                     std::int64_t* badLine = nullptr);

// A set's checksum file as the commands find it: the exact name ChecksumFileName(base) in the
// folder of the portions, read and held against the set's names.
struct SetChecksum {
    std::filesystem::path path;  // where it is, or would be
    ChecksumFileStatus status = ChecksumFileStatus::Missing;
    std::int64_t badLine = 0;  // Malformed: as ReadChecksumFile gives it
    // Read, but its portion lines do not describe this set: a line names no portion of it (by
    // ParsePortionName), the first portion's line names it otherwise than the folder spells
    // it, or the lines do not number the portions 1 to N once each.
    bool otherSet = false;
    ChecksumList list;
    std::int64_t portionCount = 0;  // N, when the lines describe the set

    bool Present() const { return status != ChecksumFileStatus::Missing; }
    bool Usable() const { return status == ChecksumFileStatus::Ok && !otherSet; }
};
// Finds and reads the checksum file of the set whose portions are named after `base` in
// `folder` and whose first portion is named `firstName`.
SetChecksum LoadSetChecksum(const std::filesystem::path& folder, std::string_view base,
                            std::string_view firstName);

}  // namespace zarnik
