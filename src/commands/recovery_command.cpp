// SPDX-License-Identifier: MIT
#include "commands/recovery_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "commands/messages.h"
#include "core/format.h"
#include "core/recovery/recovery_repair.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using namespace recovery;

// The text of `key` with %1, %2, %3 replaced by `values`.
std::string Fill(const TranslationTable& table, std::string_view key,
                 const std::vector<std::string>& values) {
    std::string text = table.Translate(key);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + values[i].size())) {
            text.replace(at, mark.size(), values[i]);
        }
    }
    return text;
}

// "3", "3 and 17", "3, 5 and 17".
std::string JoinList(const std::vector<std::string>& items, const TranslationTable& table) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += i + 1 == items.size() ? table.Translate("RecoveryAnd") : ", ";
        }
        text += items[i];
    }
    return text;
}

std::vector<std::string> Texts(const std::vector<std::int64_t>& numbers) {
    std::vector<std::string> texts;
    for (const std::int64_t n : numbers) {
        texts.push_back(std::to_string(n));
    }
    return texts;
}

// The portion number of a protected file's name in the set of `base` (ParsePortionName): 1
// for NAME.exe, 0 for a file that is no portion of the set.
std::int64_t PortionNumberOf(std::string_view name, std::string_view base) {
    return ParsePortionName(name, base).value_or(0);
}

std::string Capitalised(std::string text) {
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The repair once the set has been checked: restores what `status` found lost, shows the
// outcome, ends the progress display and the busy state.
CommandOutcome RepairChecked(const RepairCommandRequest& request, const SetRecoveryStatus& status,
                             EngineContext& ctx);

}  // namespace

std::function<bool(std::int64_t, std::int64_t)> RecoveryProgressOf(EngineContext& ctx) {
    return [&ctx, range = std::int64_t{-1}](std::int64_t done, std::int64_t total) mutable {
        Host& host = ctx.host;
        if (total != range) {
            host.SetBarRange(Bar::First, total);
            range = total;
        }
        host.SetBarPosition(Bar::First, done);
        host.SetProgressCounter(done);
        host.Pump();
        return !host.CancelRequested();
    };
}

std::string RecoveryBaseOf(std::string_view entryName) {
    std::string_view name = entryName;
    if (name.ends_with(".par2")) {
        name.remove_suffix(4);  // keeps the dot
        const std::size_t vol = name.rfind(".vol");
        if (vol != std::string_view::npos && name.find_first_of("+-", vol) != std::string_view::npos) {
            return std::string(name.substr(0, vol + 1));
        }
        return std::string(name);
    }
    return PortionBaseName(entryName);
}

std::string FirstPortionEntry(const fs::path& folder, std::string_view entry) {
    if (!entry.ends_with(".par2")) {
        return std::string(entry);
    }
    const std::string base = RecoveryBaseOf(entry);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (PortionNumberOf(name, base) == 1 && it->is_regular_file(ec)) {
            return name;
        }
    }
    return std::string(entry);
}

SetRecoveryStatus CheckSetRecovery(EngineContext& ctx, const fs::path& folder, std::string_view entryName) {
    SetRecoveryStatus status;
    status.base = RecoveryBaseOf(entryName);
    status.load = LoadRecoverySet(folder, status.base, status.set);
    if (status.load != RecoveryLoad::Ok) {
        return status;
    }
    if (!CheckProtectedFiles(status.set, folder, status.check, RecoveryProgressOf(ctx))) {
        status.cancelled = true;
        return status;
    }
    std::size_t largest = 1;
    for (std::size_t f = 0; f < status.set.files.size(); ++f) {
        const ProtectedFile& file = status.set.files[f];
        largest = std::max(largest, file.slices.size());
        const FileCheck& check = status.check.files[f];
        if (check.state == FileCheck::State::Intact) {
            continue;
        }
        const bool missing = check.state == FileCheck::State::Missing;
        if (const std::int64_t n = PortionNumberOf(file.name, status.base); n > 0) {
            (missing ? status.missing : status.damaged).push_back(n);
        } else {
            (missing ? status.otherMissing : status.otherDamaged).push_back(DisplayText(file.name));
        }
    }
    std::sort(status.missing.begin(), status.missing.end());
    std::sort(status.damaged.begin(), status.damaged.end());
    status.portionsCovered = static_cast<std::uint32_t>(status.set.slices.size() / largest);
    return status;
}

std::string RecoveryStatusText(const SetRecoveryStatus& status, const TranslationTable& table) {
    if (!status.Present() || status.cancelled) {
        return {};
    }
    if (!status.Usable()) {
        return table.Translate("RecoveryUnusable");
    }
    if (!status.NeedsRepair()) {
        return Fill(table, status.portionsCovered == 1 ? "RecoveryReadyOne" : "RecoveryReady",
                    {std::to_string(status.set.slices.size()), std::to_string(status.set.sliceSize),
                     std::to_string(status.portionsCovered)});
    }
    std::vector<std::string> clauses;
    const auto add = [&](const std::vector<std::string>& items, std::string_view one, std::string_view many) {
        if (!items.empty()) {
            clauses.push_back(Fill(table, items.size() == 1 ? one : many, {JoinList(items, table)}));
        }
    };
    add(Texts(status.missing), "RecoveryPortionMissing", "RecoveryPortionsMissing");
    add(Texts(status.damaged), "RecoveryPortionDamaged", "RecoveryPortionsDamaged");
    for (const std::string& name : status.otherMissing) {
        clauses.push_back(Fill(table, "RecoveryNamedMissing", {name}));
    }
    for (const std::string& name : status.otherDamaged) {
        clauses.push_back(Fill(table, "RecoveryNamedDamaged", {name}));
    }
    std::string text = Capitalised(JoinList(clauses, table));
    const std::size_t lost = status.missing.size() + status.damaged.size() + status.otherMissing.size() +
                             status.otherDamaged.size();
    if (status.check.Repairable()) {
        text += table.Translate(lost == 1 ? "RecoveryCanRestoreOne" : "RecoveryCanRestoreMany");
    } else {
        const std::uint32_t needed = status.check.badSlices;
        const std::uint32_t have = status.check.recoverySlices;
        text += Fill(table, lost == 1 ? "RecoveryShortOne" : "RecoveryShort",
                     {std::to_string(needed), std::to_string(have), std::to_string(needed - have)});
    }
    return text;
}

CommandOutcome RunRepairCommand(const RepairCommandRequest& request, EngineContext& ctx) {
    if (request.entry.empty()) {
        ShowMessage(ctx, CommandMessage::NoSetSelectedToRebuild);
        return CommandOutcome::Refused;
    }
    Host& host = ctx.host;
    host.ClearCancel();
    host.SetMainWindowBusy(true);
    if (request.progressBars) {
        host.SetProgressHeading(ctx.Tr("RepairHeading"));
        host.ShowProgress();
    }
    return RepairChecked(request, CheckSetRecovery(ctx, request.folder, request.entry), ctx);
}

RepairOffer OfferRepairBeforeRebuild(const RepairCommandRequest& request, EngineContext& ctx) {
    if (request.entry.empty() || FindRecoveryFiles(request.folder, RecoveryBaseOf(request.entry)).empty()) {
        return RepairOffer::Proceed;
    }
    Host& host = ctx.host;
    host.ClearCancel();
    if (request.progressBars) {
        host.SetProgressHeading(ctx.Tr("VerifyHeading"));
        host.ShowProgress();
    }
    const SetRecoveryStatus status = CheckSetRecovery(ctx, request.folder, request.entry);
    host.HideProgress();
    if (status.cancelled) {
        ShowMessage(ctx, CommandMessage::RebuildCancelled);
        return RepairOffer::Declined;
    }
    // Recovery files that cannot be used leave the set's own checks to the rebuild.
    if (!status.NeedsRepair()) {
        return RepairOffer::Proceed;
    }
    const std::string verdict = RecoveryStatusText(status, ctx.text);
    // Portions known to be damaged never make a rebuilt file.
    if (!status.Repairable()) {
        ShowMessage(ctx, CommandMessage::RepairNotEnough, verdict);
        return RepairOffer::Declined;
    }
    if (ShowMessage(ctx, CommandMessage::RepairBeforeRebuild, verdict + "\n\n") != Answer::Ok) {
        return RepairOffer::Declined;
    }
    host.ClearCancel();
    host.SetMainWindowBusy(true);
    if (request.progressBars) {
        host.SetProgressHeading(ctx.Tr("RepairHeading"));
        host.ShowProgress();
    }
    return RepairChecked(request, status, ctx) == CommandOutcome::Done ? RepairOffer::Repaired
                                                                       : RepairOffer::Declined;
}

namespace {

CommandOutcome RepairChecked(const RepairCommandRequest& request, const SetRecoveryStatus& status,
                             EngineContext& ctx) {
    Host& host = ctx.host;
    const auto finish = [&](CommandMessage message, std::string_view detail, CommandOutcome outcome) {
        host.HideProgress();
        host.SetMainWindowBusy(false);
        ShowMessage(ctx, message, detail);
        return outcome;
    };
    if (status.cancelled) {
        return finish(CommandMessage::RepairCancelled, {}, CommandOutcome::Cancelled);
    }
    switch (status.load) {
        case RecoveryLoad::None:
            return finish(CommandMessage::RepairNoRecoveryFiles, {}, CommandOutcome::Failed);
        case RecoveryLoad::Unusable:
            return finish(CommandMessage::RepairUnusable, {}, CommandOutcome::Failed);
        case RecoveryLoad::Ok:
            break;
    }
    if (!status.NeedsRepair()) {
        return finish(CommandMessage::RepairNothingToDo, {}, CommandOutcome::Done);
    }
    const std::string shortText = RecoveryStatusText(status, ctx.text);
    if (!status.Repairable()) {
        return finish(CommandMessage::RepairNotEnough, shortText, CommandOutcome::Failed);
    }
    RepairRequest repair;
    repair.folder = request.folder;
    const std::string base = status.base;
    repair.mayWrite = [&base](std::string_view name) { return PortionNumberOf(name, base) > 0; };
    repair.progress = RecoveryProgressOf(ctx);
    // A restored portion gets the rights its intact siblings have; NAME.exe may also be run by
    // whoever may read it, as the split made it.
    mode_t siblingMode = 0644;
    for (std::size_t f = 0; f < status.set.files.size(); ++f) {
        if (status.check.files[f].state == FileCheck::State::Intact) {
            struct stat st {};
            if (::stat((request.folder / status.set.files[f].name).c_str(), &st) == 0) {
                siblingMode = st.st_mode & 0666;
                break;
            }
        }
    }
    repair.modeFor = [siblingMode](std::string_view name) -> mode_t {
        return HasExeExtension(name) ? siblingMode | ((siblingMode & 0444) >> 2) : siblingMode;
    };
    RepairReport report;
    switch (RepairProtectedFiles(status.set, status.check, repair, report)) {
        case RepairResult::Repaired:
        case RepairResult::NothingToDo:
            break;
        case RepairResult::Cancelled:
            return finish(CommandMessage::RepairCancelled, {}, CommandOutcome::Cancelled);
        case RepairResult::NotEnough:
            // Enough slices by count, but those left (a run of exponents with gaps) do not
            // determine the lost ones.
        case RepairResult::ReadFailed:
        case RepairResult::WriteFailed:
        case RepairResult::Mismatch:
        case RepairResult::TooManyLost: {
            host.NoteFailureCause(report.failedPath, report.error);
            if (report.restored.empty()) {
                return finish(CommandMessage::RepairFailed, {}, CommandOutcome::Failed);
            }
            // The failure came while the restored files were given their names: those named
            // before it are restored, and the message says so.
            std::vector<std::size_t> placed = report.restored;
            std::sort(placed.begin(), placed.end(), [&](std::size_t a, std::size_t b) {
                return PortionNumberOf(status.set.files[a].name, base) <
                       PortionNumberOf(status.set.files[b].name, base);
            });
            std::vector<std::string> placedNames;
            for (const std::size_t f : placed) {
                placedNames.push_back(DisplayText(status.set.files[f].name));
            }
            return finish(CommandMessage::RepairPartlyDone, JoinList(placedNames, ctx.text),
                          CommandOutcome::Failed);
        }
    }
    std::vector<std::size_t> restored = report.restored;
    std::sort(restored.begin(), restored.end(), [&](std::size_t a, std::size_t b) {
        return PortionNumberOf(status.set.files[a].name, base) <
               PortionNumberOf(status.set.files[b].name, base);
    });
    std::vector<std::string> names;
    for (const std::size_t f : restored) {
        names.push_back(DisplayText(status.set.files[f].name));
    }
    return finish(CommandMessage::RepairDone, JoinList(names, ctx.text), CommandOutcome::Done);
}

}  // namespace

}  // namespace zarnik
