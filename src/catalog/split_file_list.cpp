// SPDX-License-Identifier: MIT
#include "catalog/split_file_list.h"

#include <algorithm>

#include "catalog/folder_listing.h"
#include "catalog/header_probe.h"
#include "core/drives.h"
#include "core/file.h"
#include "core/format.h"
#include "core/numbers.h"
#include "core/recovery/recovery_set.h"
#include "core/split_outputs.h"
#include "lang/translation_table.h"

namespace zarnik {
namespace {

// An index file is read whole to learn which files it describes; one of our sets, even of
// 32,768 slices, has an index far below this, so a larger file is passed over unread.
constexpr std::int64_t kMaxIndexRead = std::int64_t{8} << 20;

const char* StatusKey(SplitFileRow::Kind kind) {
    switch (kind) {
        case SplitFileRow::Kind::NotZarnikFile:
            return "NotZarnikFile";
        case SplitFileRow::Kind::FirstPortionMissing:
            return "FirstPortionMissing";
        case SplitFileRow::Kind::SplitFile:
        case SplitFileRow::Kind::ReadError:
            break;
    }
    return "ReadError";
}

SplitFileRow StatusRow(SplitFileRow row, SplitFileRow::Kind kind, const TranslationTable& text) {
    row.kind = kind;
    row.originalName = text.Translate(StatusKey(kind));
    row.originalSize.reset();
    row.sizeDigits.clear();
    return row;
}

// Fills a row from a probed header. A damaged header (cut short, a field too long, a size
// that is no number) has no row of its own kind; "Read Error" is the nearest the lists have.
// An empty file is not a split file, as the rebuild says too.
SplitFileRow RowFromProbe(SplitFileRow row, const HeaderProbe& probe, const TranslationTable& text) {
    switch (probe.status) {
        case HeaderProbe::Status::SplitFile:
            row.kind = SplitFileRow::Kind::SplitFile;
            row.originalName = DisplayText(StoredPathFileName(probe.storedPath));
            // Digit by digit as stored: the text is grouped, never converted to a number.
            row.originalSize = FormatThousands(probe.sizeText, text);
            row.sizeDigits = probe.sizeText;
            return row;
        case HeaderProbe::Status::NotSplitFile:
            return StatusRow(std::move(row), SplitFileRow::Kind::NotZarnikFile, text);
        case HeaderProbe::Status::CutShort:
        case HeaderProbe::Status::ReadFailed:
            break;
    }
    return StatusRow(std::move(row), SplitFileRow::Kind::ReadError, text);
}

SplitFileRow NewRow(const FolderEntry& entry) {
    SplitFileRow row;
    row.name = entry.name;
    row.modifiedTime = entry.modifiedTime;
    return row;
}

// The base of a recovery index name ("NAME." of "NAME.par2"), or empty for any other name.
std::string IndexBase(std::string_view name) {
    if (!name.ends_with(".par2") || name.size() == 5) {
        return {};
    }
    const std::string base(name.substr(0, name.size() - 4));
    // A volume's name ("NAME.vol00+01.par2") belongs to the set of NAME.; it is no index.
    if (IsSetFileSuffix(name.substr(PortionBaseName(base.substr(0, base.size() - 1)).size()))) {
        return {};
    }
    return base;
}

// Whether the index file (at most kMaxIndexRead long) describes the first portion of its own
// base: a set of ours, not some other recovery set that happens to share the name.
bool DescribesFirstPortion(File& file, const std::string& base) {
    for (const std::string& name : recovery::DescribedFileNames(file)) {
        if (ParsePortionName(name, base) == std::optional<std::int64_t>{1}) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<SplitFileRow> ListSplitFiles(const std::filesystem::path& folder,
                                         const std::filesystem::path& stubFolder,
                                         const TranslationTable& text, Drives* drives, ListingWork* work) {
    ListingWork unwatched;
    if (work == nullptr) {
        work = &unwatched;
    }
    std::vector<SplitFileRow> rows;
    if (folder.empty() || folder == "?") {
        return rows;
    }
    const std::vector<FolderEntry> entries = ListFolder(folder);
    ++work->folderScans;

    // First pass: "*.1". Anything but a folder is a candidate; a pipe or a dangling link
    // cannot be opened as a file and shows as "Read Error".
    for (const FolderEntry& entry : entries) {
        if (work->Stopped()) {
            return rows;
        }
        if (entry.kind == FolderEntry::Kind::Folder || !IsNumberedFirstPortion(entry.name)) {
            continue;
        }
        File file;
        if (!OpenRegularFile(folder / entry.name, file)) {
            rows.push_back(StatusRow(NewRow(entry), SplitFileRow::Kind::ReadError, text));
            continue;
        }
        ++work->headerProbes;
        rows.push_back(RowFromProbe(NewRow(entry), ProbeHeader(file), text));
    }

    // Second pass: "*.exe" behind a stub. The stub sizes are measured afresh: the stub files
    // may have changed since the last refresh.
    const StubSizeList stubSizes = StubSizes(stubFolder);
    for (const FolderEntry& entry : entries) {
        if (work->Stopped()) {
            return rows;
        }
        if (entry.kind == FolderEntry::Kind::Folder || !HasExeExtension(entry.name)) {
            continue;
        }
        SplitFileRow row = NewRow(entry);
        row.selfRebuilding = true;
        File file;
        if (!OpenRegularFile(folder / entry.name, file)) {
            rows.push_back(StatusRow(std::move(row), SplitFileRow::Kind::ReadError, text));
            continue;
        }
        // An ordinary program is not listed at all.
        if (!FindStubHeader(file, stubSizes)) {
            continue;
        }
        ++work->headerProbes;
        rows.push_back(RowFromProbe(std::move(row), ProbeHeader(file), text));
    }

    // Third pass: a set whose first portion is lost (or no longer recognised) is otherwise
    // out of reach of the window; its index file stands for it, so that Repair can be offered.
    if (drives != nullptr && drives->Type(folder) == DriveType::Removable) {
        return rows;
    }
    // The listed bases sorted once, so that every index file is matched in a logarithm of the
    // rows: a folder of many sets, each with its index, stays linear in its entries.
    std::vector<std::string> listedBases;
    listedBases.reserve(rows.size());
    for (const SplitFileRow& row : rows) {
        listedBases.push_back(PortionBaseName(row.name));
    }
    const auto less = [work](const std::string& a, const std::string& b) {
        ++work->nameComparisons;
        return a < b;
    };
    std::sort(listedBases.begin(), listedBases.end(), less);
    for (const FolderEntry& entry : entries) {
        if (work->Stopped()) {
            return rows;
        }
        const std::string base = IndexBase(entry.name);
        if (entry.kind == FolderEntry::Kind::Folder || base.empty() ||
            std::binary_search(listedBases.begin(), listedBases.end(), base, less)) {
            continue;
        }
        File file;
        if (OpenRegularFile(folder / entry.name, file) && file.Size() <= kMaxIndexRead) {
            ++work->indexReads;
            if (DescribesFirstPortion(file, base)) {
                rows.push_back(StatusRow(NewRow(entry), SplitFileRow::Kind::FirstPortionMissing, text));
            }
        }
    }
    return rows;
}

}  // namespace zarnik
