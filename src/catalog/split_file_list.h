// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarnik {

class Drives;
class TranslationTable;

// One row of the Build or Compare list.
struct SplitFileRow {
    enum class Kind {
        SplitFile,      // all four columns
        ReadError,      // status row: the candidate could not be opened or its header is cut short
        NotZarnikFile,  // status row: a ".1" file that does not start with a format marker
        // a set's recovery index (NAME.par2) whose set has no first portion listed, so that the
        // set can still be chosen for Repair: Original Name is the set's (its base without the
        // final dot), Original Size says that its first portion is missing and whether the
        // recovery files can rebuild what is missing
        FirstPortionMissing,
    };
    Kind kind = Kind::SplitFile;
    std::string name;               // Name: the file name as listed, without folder (bytes)
    std::int64_t modifiedTime = 0;  // Date / Time: seconds since 1970 UTC, even
    bool selfRebuilding = false;    // found by the "*.exe" pass
    // A password-protected first portion: Original Name says so, Original Size is absent (the
    // name and the size are sealed).
    bool sealed = false;
    // Original Name: the last component of the stored path as display text, or the status text.
    std::string originalName;
    // Original Size: the header's size text grouped with the separator of the language active
    // at the refresh. Absent on status rows.
    std::optional<std::string> originalSize;
    // The header's size text as stored; what the Original Size order reads.
    std::string sizeDigits;
    // FirstPortionMissing: whether the recovery files there hold enough recovery slices for
    // the portions missing from the folder (damage inside the others is found by Repair).
    bool repairable = false;
};

// What one listing did, counted for those who watch its cost, and whether it is to stop.
struct ListingWork {
    // Set from another thread: the listing ends at its next entry and its rows are incomplete.
    const std::atomic<bool>* stop = nullptr;
    std::int64_t folderScans = 0;      // folders read
    std::int64_t headerProbes = 0;     // headers read (first portions and self-rebuilding ones)
    std::int64_t indexReads = 0;       // recovery index files read for the names they describe
    std::int64_t nameComparisons = 0;  // set bases compared while matching index files to rows
    bool Stopped() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
};

// The rows of the Build and Compare lists for `folder` (the folder tree's current folder; "?"
// or an empty path gives no rows): first the "*.1" candidates, then the self-rebuilding
// "*.exe" first portions found behind one of the stub sizes of the program in `stubFolder`, then
// the recovery index files (NAME.par2) that describe a first portion NAME.1 or NAME.exe of
// their own base when no row was listed for that base, each pass in the order of the names' bytes. Reads only
// what recognition needs and shows no message. Texts come from `text` in its active language.
// On a removable disk (as `drives` tell; without them none is) the index files are left out:
// there the first portion is on another disk by design, and a set's last disk holds its
// recovery files. The work grows with the folder's entries and a logarithm of them; `work`, when
// given, counts it and may stop it.
std::vector<SplitFileRow> ListSplitFiles(const std::filesystem::path& folder,
                                         const std::filesystem::path& stubFolder,
                                         const TranslationTable& text, Drives* drives = nullptr,
                                         ListingWork* work = nullptr);

}  // namespace zarnik
