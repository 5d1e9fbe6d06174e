// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/engine_context.h"
#include "core/format/format.h"

namespace zarnik {

// What a verify found first. Every fault but the checksum file's names the portion it is in.
enum class VerifyFault {
    None,
    CannotOpen,          // a portion that exists cannot be opened
    FirstMissing,        // nothing lies under the first portion's name
    NotRegular,          // a portion's name is held by something other than a regular file
    NotSplitFile,        // the first portion does not start with a format marker
    DamagedHeader,       // the first portion ends inside its header, or its size field is no number
    StubHeaderNotFound,  // a self-rebuilding first portion without a header behind its stub
    ReadFailed,          // a read failed
    Gap,                 // portions missing before a later portion: VerifyReport::missing
    EndMissing,          // the last portion there is does not end with the end marker
    Stray,               // portions numbered after the one holding the end marker: VerifyReport::strays
    LengthMismatch,      // the data is longer or shorter than the header's size
    DataDamaged,         // compressed data that does not inflate cleanly or fails its check value
    // The faults of the checksum file name it (VerifyReport::checksumPath).
    ChecksumFileDamaged,  // it is no regular file, cannot be read, or holds a line it cannot parse
    ChecksumOtherSet,     // its lines name other portions, or more or fewer, than the set has
    ChecksumMismatch,     // a portion whose SHA-256 differs from its line in the checksum file
    RebuiltMismatch,      // the rebuilt data's SHA-256 differs from the checksum file's
};

// Whether the fault is the checksum file's (or a disagreement with it): the verdict then
// says how to go on without the file.
bool IsChecksumFault(VerifyFault fault);

// Portion numbers as a message gives them: the first few, and how many there are in all.
inline constexpr std::size_t kNumbersShown = 10;
struct PortionNumbers {
    std::vector<std::int64_t> shown;  // ascending, at most kNumbersShown
    std::int64_t count = 0;

    bool empty() const { return count == 0; }
};
// The numbers from `from` up to, not including, `to` that are not in `present`. The work is
// bounded by kNumbersShown and the size of `present`, never by the numbers themselves.
PortionNumbers MissingBetween(const std::set<std::int64_t>& present, std::int64_t from, std::int64_t to);
// The portions missing from `n` on in the set named after `base` in `folder`, of which
// `present` are there (ListPortionNumbers): up to the first later portion that ends with the
// end marker (numbers past it are strays, not missing), else up to the highest there.
PortionNumbers GapAt(const std::filesystem::path& folder, std::string_view base,
                     const std::set<std::int64_t>& present, std::int64_t n);
// The portions numbered after `last`, the one holding the end marker, in the set named after
// `base` in `folder`: they are no part of the set. On a removable drive only the disk in the
// drive is there to see, so only `last + 1` is looked for; anything under that name counts.
PortionNumbers StraysAfter(const std::filesystem::path& folder, std::string_view base, std::int64_t last,
                           bool removable);
// The same from the numbers already listed in the folder (a fixed drive).
PortionNumbers NumbersAfter(const std::set<std::int64_t>& present, std::int64_t last);
// "2, 3, 4" or "2, 3, ... 11 and 85 more" in the table's active language.
std::string PortionNumbersText(const PortionNumbers& numbers, const TranslationTable& table);

enum class VerifyVerdict {
    Whole,           // every check passed, the data's own (check value or checksum file) included
    WholeUnchecked,  // a stored set without a checksum file: complete and of the right length,
                     // but nothing could check its bytes
    Fault,
    Cancelled,
};

struct VerifyPortion {
    std::int64_t number = 0;  // 1 for the first portion, also when it is NAME.exe
    std::filesystem::path path;
    std::int64_t size = 0;
    std::string sha256;  // when digests were computed
};

struct VerifyReport {
    VerifyVerdict verdict = VerifyVerdict::Fault;
    VerifyFault fault = VerifyFault::None;
    std::int64_t faultPortion = 0;        // the portion the fault is in; 0 for none
    PortionNumbers missing;               // a gap's missing portions
    PortionNumbers strays;                // portions numbered after the last
    std::vector<VerifyPortion> portions;  // the portions read, in order
    std::optional<SplitHeader> header;
    std::string baseName;  // portion base name as spelled on disk, ending with a dot
    bool selfRebuilding = false;
    std::filesystem::path checksumPath;  // the checksum file used or at fault; empty when none
    std::int64_t checksumLine = 0;       // ChecksumFileDamaged: the line that does not parse
    std::int64_t dataBytes = 0;          // bytes of the data stream
    std::int64_t rebuiltBytes = 0;       // bytes the rebuild would write
    std::string rebuiltSha256;           // when digests were computed

    bool IsWhole() const {
        return verdict == VerifyVerdict::Whole || verdict == VerifyVerdict::WholeUnchecked;
    }
};

struct VerifyOptions {
    // SHA-256 of every portion and of the rebuilt data, also without a checksum file.
    bool digests = false;
    // Look for the set's checksum file and hold the set against it.
    bool useChecksumFile = true;
};

// Reads the whole set that `entryName` (a bare file name) belongs to in `folder` and writes
// nothing: not in the folder, not in the temporary folder. Portions are taken by number from
// the first; only regular files are read. Progress goes to the host as during a rebuild;
// Cancel takes effect after any block. On removable drives the next-disk question comes
// before every portion after the first. Shows no message: the verdict is the caller's to show.
VerifyReport VerifySet(EngineContext& ctx, const std::filesystem::path& folder, std::string_view entryName,
                       const VerifyOptions& options = {});

// The key of the verdict's message in the main table: VerifyWhole, VerifyWholeUnchecked,
// Cancelled, or the fault's key.
std::string_view VerifyMessageKey(const VerifyReport& report);
// The verdict's text in the table's active language, numbers included.
std::string VerifyMessage(const VerifyReport& report, const TranslationTable& table);
// "Portions read: 1, 2, 3" in the table's active language.
std::string VerifyPortionsText(const VerifyReport& report, const TranslationTable& table);

}  // namespace zarnik
