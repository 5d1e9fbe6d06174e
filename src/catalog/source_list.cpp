// SPDX-License-Identifier: MIT
#include "catalog/source_list.h"

#include "catalog/folder_listing.h"
#include "core/format/numbers.h"
#include "lang/translation_table.h"

namespace zarnik {

// Turns a folder's regular files into display rows, using one portion estimate both for the
// Portions text and for the filter.
std::optional<std::int64_t> EstimatedPortions(std::int64_t size, std::int64_t portionSize) {
    if (portionSize < 0) {
        return std::nullopt;
    }
    // Has to come before the division below, which is undefined for a zero divisor.
    if (portionSize == 0) {
        return 0;
    }
    // An exact multiple counts one more: 1000 bytes at 500 give 3, while 999 give 2.
    return size / portionSize + 1;
}

std::vector<SourceRow> ListSourceFiles(const std::filesystem::path& folder, std::int64_t portionSize,
                                       bool onlySplittable, const TranslationTable& text) {
    std::vector<SourceRow> rows;
    if (folder.empty() || folder == "?") {
        return rows;
    }
    const std::string separator = text.Translate("CommaSeparator");
    for (const FolderEntry& entry : ListFolder(folder)) {
        if (entry.kind != FolderEntry::Kind::RegularFile) {
            continue;
        }
        const std::optional<std::int64_t> portions = EstimatedPortions(entry.size, portionSize);
        // An empty optional never equals 1, so free-space mode keeps its rows; otherwise files
        // smaller than the portion size go, empty ones included.
        if (onlySplittable && portions == 1) {
            continue;
        }
        SourceRow row;
        row.name = entry.name;
        row.size = entry.size;
        row.sizeText = FormatThousands(std::to_string(entry.size), separator);
        row.modifiedTime = entry.modifiedTime;
        // Tests for presence, not for nonzero: an estimate of 0 still gets its text.
        if (portions) {
            row.portionsText = FormatThousands(std::to_string(*portions), separator);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zarnik
