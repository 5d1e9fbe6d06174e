// SPDX-License-Identifier: MIT
#include <string>

#include "core/verify/verify_engine.h"

namespace zarnik {
namespace {

// Turns a finished verify report into text for the user. The verdict, and for a fault the fault
// itself, selects one translation key; the translated text then gets a tail of portion numbers, a
// file name or checksum file details. Some faults return early with a tail of their own, while the
// others share the code that appends the portion number, so a new fault needs a place in both
// switches. The functions keep no state and only read the report and the table.
std::string JoinNumbers(const std::vector<std::int64_t>& numbers) {
    std::string text;
    for (const std::int64_t n : numbers) {
        // The separator depends on the text built so far, so the first number gets none: 3 and 5
        // give "3, 5", and an empty list gives an empty string.
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    }
    return text;
}

// The checksum file the fault is about, and the line at fault in it.
std::string ChecksumDetail(const VerifyReport& report, const TranslationTable& table) {
    std::string text = table.Translate("ChecksumFileLabel") + DisplayText(report.checksumPath.string());
    // The scan copies a line number only for a damaged checksum file; a value of 0 adds no line
    // text.
    if (report.fault == VerifyFault::ChecksumFileDamaged && report.checksumLine > 0) {
        text += table.Translate("ChecksumLineLabel") + std::to_string(report.checksumLine);
    }
    return text;
}

// Faults whose text is an older numbered message: the portion follows it under a label.
bool UsesPortionLabel(VerifyFault fault) {
    switch (fault) {
        case VerifyFault::CannotOpen:
        case VerifyFault::NotSplitFile:
        case VerifyFault::DamagedHeader:
        case VerifyFault::StubHeaderNotFound:
        case VerifyFault::ReadFailed:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsChecksumFault(VerifyFault fault) {
    switch (fault) {
        case VerifyFault::ChecksumFileDamaged:
        case VerifyFault::ChecksumOtherSet:
        case VerifyFault::ChecksumMismatch:
        case VerifyFault::RebuiltMismatch:
            return true;
        default:
            return false;
    }
}

std::string PortionNumbersText(const PortionNumbers& numbers, const TranslationTable& table) {
    std::string text = JoinNumbers(numbers.shown);
    // The count can exceed the numbers listed: with a count of 12 and 10 shown, the list is
    // followed by the translated text around "2".
    const std::int64_t more = numbers.count - static_cast<std::int64_t>(numbers.shown.size());
    if (more > 0) {
        text += table.Translate("NumbersMore1") + std::to_string(more) + table.Translate("NumbersMore2");
    }
    return text;
}

// The verdict is decided first, and the fault is looked at only when the verdict is Fault. The
// keys are string literals, so the returned view stays valid after the report is gone.
std::string_view VerifyMessageKey(const VerifyReport& report) {
    switch (report.verdict) {
        case VerifyVerdict::Whole:
            return "VerifyWhole";
        case VerifyVerdict::WholeUnchecked:
            return "VerifyWholeUnchecked";
        case VerifyVerdict::Cancelled:
            return "Cancelled";
        case VerifyVerdict::Fault:
            break;
    }
    switch (report.fault) {
        case VerifyFault::None:
        case VerifyFault::CannotOpen:
            return "UnableOpenRead";
        case VerifyFault::FirstMissing:
            return "VerifyFirstMissing";
        case VerifyFault::NotRegular:
            return "VerifyNotRegular";
        case VerifyFault::NotSplitFile:
            return "NotZarnikFile";
        case VerifyFault::DamagedHeader:
        case VerifyFault::ReadFailed:
            return "UnexpEOF";
        case VerifyFault::StubHeaderNotFound:
            return "ErrorInEXEFile";
        case VerifyFault::Gap:
            return "VerifyGap";
        case VerifyFault::EndMissing:
            return "VerifyNoEnd";
        case VerifyFault::Stray:
            return "VerifyStray";
        case VerifyFault::LengthMismatch:
            return "VerifyLength";
        case VerifyFault::DataDamaged:
            return "VerifyDamaged";
        case VerifyFault::ChecksumFileDamaged:
            return "VerifyChecksumFile";
        case VerifyFault::ChecksumOtherSet:
            return "ChecksumOtherSet";
        case VerifyFault::ChecksumMismatch:
            return "VerifyChecksumDiffers";
        case VerifyFault::RebuiltMismatch:
            return "ChecksumRebuiltDiffers";
    }
    // Reached only by a fault value that has no case above.
    return "UnableOpenRead";
}

std::string VerifyMessage(const VerifyReport& report, const TranslationTable& table) {
    std::string text = table.Translate(VerifyMessageKey(report));
    if (report.verdict != VerifyVerdict::Fault) {
        return text;
    }
    // These faults return with their own tail, so their faultPortion is not printed. For
    // RebuiltMismatch the scan sets it to the last portion, which is not where the damage was
    // found.
    switch (report.fault) {
        case VerifyFault::Gap:
            return text + PortionNumbersText(report.missing, table);
        case VerifyFault::Stray:
            return text + PortionNumbersText(report.strays, table);
        case VerifyFault::ChecksumFileDamaged:
        case VerifyFault::ChecksumOtherSet:
        case VerifyFault::RebuiltMismatch:
            return text + ChecksumDetail(report, table);
        case VerifyFault::FirstMissing:
            // "Portion 1 (NAME.1) is missing.", in the words the recovery verdicts use.
            return text + DisplayText(PortionFileName(report.baseName, 1, report.selfRebuilding)) +
                   table.Translate("VerifyFirstMissing2");
        default:
            break;
    }
    // Zero means that the fault belongs to no single portion. For EndMissing this is the last
    // portion found: if 4 is absent with none after it, 3 is printed.
    if (report.faultPortion > 0) {
        if (UsesPortionLabel(report.fault)) {
            text += table.Translate("VerifyPortionLabel");
        }
        text += std::to_string(report.faultPortion);
    }
    // Of the checksum faults only ChecksumMismatch gets this far, so its text names the portion
    // first and then the checksum file.
    if (IsChecksumFault(report.fault)) {
        text += ChecksumDetail(report, table);
    }
    return text;
}

std::string VerifyPortionsText(const VerifyReport& report, const TranslationTable& table) {
    std::vector<std::int64_t> numbers;
    // The scan adds a portion before reading its data, so the one where a fault or cancel stopped
    // it is listed too.
    for (const VerifyPortion& portion : report.portions) {
        numbers.push_back(portion.number);
    }
    return table.Translate("VerifyPortionsRead") + JoinNumbers(numbers);
}

}  // namespace zarnik
