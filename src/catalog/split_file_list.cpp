// SPDX-License-Identifier: MIT
#include "catalog/split_file_list.h"

#include "catalog/folder_listing.h"
#include "catalog/header_probe.h"
#include "core/file.h"
#include "core/format.h"
#include "core/numbers.h"
#include "lang/translation_table.h"

namespace zarnik {
namespace {

SplitFileRow StatusRow(SplitFileRow row, SplitFileRow::Kind kind, const TranslationTable& text) {
    row.kind = kind;
    row.originalName = text.Translate(kind == SplitFileRow::Kind::ReadError ? "ReadError" : "NotZarnikFile");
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

}  // namespace

std::vector<SplitFileRow> ListSplitFiles(const std::filesystem::path& folder,
                                         const std::filesystem::path& stubFolder,
                                         const TranslationTable& text) {
    std::vector<SplitFileRow> rows;
    if (folder.empty() || folder == "?") {
        return rows;
    }
    const std::vector<FolderEntry> entries = ListFolder(folder);

    // First pass: "*.1". Anything but a folder is a candidate; a pipe or a dangling link
    // cannot be opened as a file and shows as "Read Error".
    for (const FolderEntry& entry : entries) {
        if (entry.kind == FolderEntry::Kind::Folder || !IsNumberedFirstPortion(entry.name)) {
            continue;
        }
        File file;
        if (!OpenRegularFile(folder / entry.name, file)) {
            rows.push_back(StatusRow(NewRow(entry), SplitFileRow::Kind::ReadError, text));
            continue;
        }
        rows.push_back(RowFromProbe(NewRow(entry), ProbeHeader(file), text));
    }

    // Second pass: "*.exe" behind a stub. The stub sizes are measured afresh: the stub files
    // may have changed since the last refresh.
    const StubSizeList stubSizes = StubSizes(stubFolder);
    for (const FolderEntry& entry : entries) {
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
        rows.push_back(RowFromProbe(std::move(row), ProbeHeader(file), text));
    }
    return rows;
}

}  // namespace zarnik
