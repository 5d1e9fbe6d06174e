// SPDX-License-Identifier: MIT
#include "catalog/found_file_info.h"

#include <string>
#include <string_view>

#include "catalog/header_probe.h"
#include "core/format/format.h"
#include "core/format/numbers.h"
#include "core/io/file.h"
#include "lang/translation_table.h"

namespace zarnik {

// Turns the header of one file into the facts and the four label texts shown for a search result.
// DescribeFoundFile opens the file, passes over a stub where one applies, and maps the probe's
// outcome to a status; FoundFileLabels then picks its words from that status alone. The two share
// nothing but the FoundFileInfo, whose text fields are filled only as far as the status allows. An
// early return on a failed open keeps the default status, Error.
FoundFileInfo DescribeFoundFile(const std::filesystem::path& path, const StubSizeList* stubSizes) {
    FoundFileInfo info;
    info.fileName = path.filename().string();
    File file;
    if (!OpenRegularFile(path, file)) {
        return info;
    }
    // ProbeHeader reads from the file's current position, so the stub search has to come before
    // it. Without stubSizes an "*.exe" file is probed from its first byte like any other.
    if (stubSizes && HasExeExtension(info.fileName) && !FindStubHeader(file, *stubSizes)) {
        // A search that failed on a read error must not pass for a plain "no".
        info.status = file.Error() != 0 ? FoundFileInfo::Status::Error : FoundFileInfo::Status::No;
        return info;
    }
    const HeaderProbe probe = ProbeHeader(file);
    switch (probe.status) {
        case HeaderProbe::Status::ReadFailed:
            info.status = FoundFileInfo::Status::Error;
            return info;
        case HeaderProbe::Status::NotSplitFile:
        // CutShort also covers a size field that is not a number.
        case HeaderProbe::Status::CutShort:
            info.status = FoundFileInfo::Status::No;
            return info;
        case HeaderProbe::Status::Sealed:
            info.status = FoundFileInfo::Status::Sealed;
            // originalName and sizeText stay empty here; the labels show fixed words in their
            // place.
            info.splitFile = true;
            return info;
        case HeaderProbe::Status::SplitFile:
            break;
    }
    info.status =
        probe.format == SplitFormat::V10 ? FoundFileInfo::Status::Zarnik10 : FoundFileInfo::Status::Zarnik15;
    info.originalName = DisplayText(StoredPathFileName(probe.storedPath));
    info.sizeText = probe.sizeText;
    info.splitFile = true;
    return info;
}

namespace {

// Appends a space and `word` to a label in place; no temporary string is built.
void AppendWord(std::string& label, std::string_view word) {
    label.reserve(label.size() + 1 + word.size());
    label.push_back(' ');
    label.append(word);
}

}  // namespace

std::array<std::string, 4> FoundFileLabels(const FoundFileInfo& info, const TranslationTable& text) {
    std::array<std::string, 4> labels = {text.Translate("frm10Lab2Cap"), text.Translate("frm10Lab3Cap"),
                                         text.Translate("frm10Lab4Cap"), text.Translate("frm10Lab5Cap")};
    // fileName holds raw bytes and is converted here, while originalName was already converted
    // when it was stored.
    AppendWord(labels[0], DisplayText(info.fileName));
    switch (info.status) {
        case FoundFileInfo::Status::Error: {
            const std::string error = text.Translate("ErrorText");
            // Starts at 1 because label 0 already carries the file name, which is known even when
            // reading fails.
            for (std::size_t i = 1; i < labels.size(); ++i) {
                AppendWord(labels[i], error);
            }
            break;
        }
        case FoundFileInfo::Status::No:
            // Labels 2 and 3 keep their bare captions.
            AppendWord(labels[1], text.Translate("No"));
            break;
        case FoundFileInfo::Status::Zarnik10:
        case FoundFileInfo::Status::Zarnik15:
            AppendWord(labels[1],
                       text.Translate(info.status == FoundFileInfo::Status::Zarnik10 ? "Zarnik10File"
                                                                                     : "Zarnik15File"));
            AppendWord(labels[2], info.originalName);
            AppendWord(labels[3], FormatThousands(info.sizeText, text));
            AppendWord(labels[3], text.Translate("BytesText"));
            break;
        case FoundFileInfo::Status::Sealed:
            AppendWord(labels[1], text.Translate("SealedFoundStatus"));
            AppendWord(labels[2], text.Translate("SealedHiddenName"));
            AppendWord(labels[3], text.Translate("SealedHiddenSize"));
            break;
    }
    return labels;
}

}  // namespace zarnik
