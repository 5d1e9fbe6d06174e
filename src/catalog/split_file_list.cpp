// SPDX-License-Identifier: MIT
#include "catalog/split_file_list.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "catalog/folder_listing.h"
#include "catalog/header_probe.h"
#include "core/format/format.h"
#include "core/format/numbers.h"
#include "core/io/drives.h"
#include "core/io/file.h"
#include "core/recovery/recovery_set.h"
#include "core/split/split_outputs.h"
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
        case HeaderProbe::Status::Sealed:
            row.kind = SplitFileRow::Kind::SplitFile;
            row.sealed = true;
            row.originalName = text.Translate("SealedStatus");
            row.originalSize.reset();
            row.sizeDigits.clear();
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

// What the index file (at most kMaxIndexRead long) says of the set of its own base: nothing
// when it does not describe the set's first portion (some other recovery set that happens to
// share the name), else how many slices the portions missing from `present` need.
std::optional<std::uint64_t> MissingSlices(File& file, const std::string& base,
                                           const std::unordered_set<std::string>& present) {
    std::uint64_t sliceSize = 0;
    const std::vector<recovery::DescribedFile> described = recovery::DescribedFiles(file, &sliceSize);
    const bool ours = std::any_of(described.begin(), described.end(), [&](const recovery::DescribedFile& d) {
        return ParsePortionName(d.name, base) == std::optional<std::int64_t>{1};
    });
    if (!ours) {
        return std::nullopt;
    }
    // Without a main packet nothing can be rebuilt from it.
    if (sliceSize == 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    std::uint64_t missing = 0;
    for (const recovery::DescribedFile& d : described) {
        if (!present.contains(d.name)) {
            missing += d.length / sliceSize + (d.length % sliceSize != 0 ? 1 : 0);
        }
    }
    return missing;
}

// The recovery slices a volume's name says it holds ("NAME.vol00+16.par2": 16), with the
// base it belongs to; none for any other name.
std::optional<std::pair<std::string, std::uint64_t>> VolumeSlices(std::string_view name) {
    if (!name.ends_with(".par2")) {
        return std::nullopt;
    }
    const std::size_t vol = name.rfind(".vol");
    const std::size_t plus = name.find('+', vol == std::string_view::npos ? 0 : vol);
    if (vol == std::string_view::npos || plus == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view count = name.substr(plus + 1, name.size() - 5 - plus - 1);
    if (count.empty() || count.size() > 9 ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::pair{std::string(name.substr(0, vol + 1)), std::stoull(std::string(count))};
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
    std::unordered_set<std::string> present;
    std::unordered_map<std::string, std::uint64_t> recoverySlices;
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
            if (present.empty()) {
                // Made once, and only for a folder that has such a set.
                for (const FolderEntry& other : entries) {
                    present.insert(other.name);
                    if (const auto volume = VolumeSlices(other.name)) {
                        recoverySlices[volume->first] += volume->second;
                    }
                }
            }
            if (const std::optional<std::uint64_t> missing = MissingSlices(file, base, present)) {
                SplitFileRow row = StatusRow(NewRow(entry), SplitFileRow::Kind::FirstPortionMissing, text);
                row.repairable = *missing <= recoverySlices[base];
                row.originalName = DisplayText(base.substr(0, base.size() - 1));
                row.originalSize =
                    text.Translate(row.repairable ? "FirstPortionRepairable" : "FirstPortionNotRepairable");
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

}  // namespace zarnik
