// SPDX-License-Identifier: MIT
#include "commands/recovery_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <system_error>

#include "commands/messages.h"
#include "commands/recovery_promise.h"
#include "core/format/checksum_file.h"
#include "core/format/data_files.h"
#include "core/format/format.h"
#include "core/format/sha256.h"
#include "core/io/file.h"
#include "core/io/positioned_io.h"
#include "core/io/temp_file.h"
#include "core/recovery/recovery_repair.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using namespace recovery;

// "3", "3 and 17", "3, 5 and 17".
std::string JoinList(const std::vector<std::string>& items, const TranslationTable& table) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // Nothing adds spaces around the translated "and", so the translation has to bring its
            // own. A single item never reaches this line.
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
        // The cast is needed because std::toupper is undefined for negative values other than EOF,
        // which bytes above 127 become where char is signed.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Whether the names the recovery files describe are the members of this set: base + 1 … M
// once each (base + "exe" for the first of a self-rebuilding set), the first spelled as the
// folder spells it, and M the set's own last portion where the folder shows it (the first
// portion there that ends with the end marker). Names of other files: NotOwn; this set's names
// in another shape: Stale, another split of the file.
RecoveryStanding StandingByNames(const fs::path& folder, SetRecoveryStatus& status) {
    std::set<std::int64_t> described;
    bool exeFirst = false;
    bool numberedFirst = false;
    for (const ProtectedFile& file : status.set.files) {
        const std::optional<std::int64_t> n = ParsePortionName(file.name, status.base);
        if (!n || !described.insert(*n).second) {
            return RecoveryStanding::NotOwn;
        }
        if (*n == 1) {
            (HasExeExtension(file.name) ? exeFirst : numberedFirst) = true;
        }
    }
    // Numbers from 1 without a gap: as many as the highest.
    if (described.empty() || *described.rbegin() != static_cast<std::int64_t>(described.size())) {
        return RecoveryStanding::NotOwn;
    }
    status.lastPortion = *described.rbegin();
    status.selfRebuilding = exeFirst;
    const FirstPortionLocation first = LocateFirstPortion(folder, PortionFileName(status.base, 1));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(first.path, ec)) && first.selfRebuilding != exeFirst) {
        return RecoveryStanding::Stale;
    }
    const std::set<std::int64_t> present = ListPortionNumbers(folder, status.base);
    for (const std::int64_t n : present) {
        if (PortionEndsWithMarker(PortionName(folder, status.base, n, n == 1 && first.selfRebuilding))) {
            return n == status.lastPortion ? RecoveryStanding::Own : RecoveryStanding::Stale;
        }
    }
    return !present.empty() && *present.rbegin() > status.lastPortion ? RecoveryStanding::Stale
                                                                      : RecoveryStanding::Own;
}

// The SHA-256 of a regular file, empty when it cannot be read.
std::string Sha256OfFile(const fs::path& path) {
    File in;
    if (!in.Open(path, File::Mode::Read)) {
        return {};
    }
    Sha256 sha;
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    for (;;) {
        const std::int64_t got = in.Read(buffer.data(), buffer.size());
        if (got < 0) {
            return {};
        }
        if (got == 0) {
            return sha.Final();
        }
        sha.Update(buffer.data(), static_cast<std::size_t>(got));
    }
}

// The recovery files find portions lost or damaged: what the set's own evidence says of that.
// A checksum file of the set judges each portion the recovery files call damaged: one that
// matches its line contradicts them. Without one, a set that its own checks find whole (a
// compressed stream with its check value) contradicts them; a stored set that is complete is
// contradicted by a portion whose size is not the described one, and otherwise cannot tell.
void JudgeByOwnEvidence(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                        const VerifyReport* own, SetRecoveryStatus& status) {
    const std::string firstName = FirstPortionEntry(folder, entryName);
    const SetChecksum checksum = LoadSetChecksum(
        folder, status.base,
        PortionBaseName(firstName) == status.base ? firstName : PortionFileName(status.base, 1));
    if (checksum.Usable()) {
        for (std::size_t f = 0; f < status.set.files.size(); ++f) {
            if (status.check.files[f].state != FileCheck::State::Damaged) {
                continue;
            }
            const ChecksumEntry* line = checksum.list.Find(status.set.files[f].name);
            if (line != nullptr && Sha256OfFile(folder / status.set.files[f].name) == line->sha256) {
                status.standing = RecoveryStanding::Stale;
                return;
            }
        }
        return;
    }
    VerifyReport verified;
    // A verdict against a checksum file that does not describe the set says nothing of the set.
    if (own == nullptr || IsChecksumFault(own->fault)) {
        VerifyOptions options;
        options.useChecksumFile = false;
        verified = VerifySet(ctx, folder, firstName, options);
        own = &verified;
    }
    switch (own->verdict) {
        case VerifyVerdict::Cancelled:
            status.cancelled = true;
            return;
        case VerifyVerdict::Whole:
            status.standing = RecoveryStanding::Stale;
            return;
        case VerifyVerdict::WholeUnchecked:
            break;
        case VerifyVerdict::Fault:
            return;
    }
    for (std::size_t f = 0; f < status.set.files.size(); ++f) {
        struct stat st {};
        if (status.check.files[f].state == FileCheck::State::Damaged &&
            ::stat((folder / status.set.files[f].name).c_str(), &st) == 0 &&
            static_cast<std::uint64_t>(st.st_size) != status.set.files[f].length) {
            status.standing = RecoveryStanding::Stale;
            return;
        }
    }
    status.standing = RecoveryStanding::Undecided;
}

// Whether the file open at `descriptor` starts with one of the program's own self-rebuilders
// (its stub data files in `stubFolder`), byte for byte.
bool HoldsOwnStub(int descriptor, const fs::path& stubFolder) {
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) {
        return false;
    }
    for (const std::string_view stubName : kStubFileNames) {
        File stub;
        if (!stub.Open(DataFilePath(stubFolder, stubName), File::Mode::Read)) {
            continue;
        }
        const std::int64_t size = stub.Size();
        if (size <= 0 || size >= st.st_size) {
            continue;
        }
        std::string ours(static_cast<std::size_t>(size), '\0');
        std::string theirs(ours.size(), '\0');
        if (stub.ReadFull(ours.data(), ours.size()) == size &&
            ReadFullAt(descriptor, theirs.data(), theirs.size(), 0) && ours == theirs) {
            return true;
        }
    }
    return false;
}

// The repair once the set has been checked: restores what `status` found lost, shows the
// outcome, ends the progress display and the busy state.
CommandOutcome RepairChecked(const RepairCommandRequest& request, const SetRecoveryStatus& status,
                             EngineContext& ctx);

}  // namespace

std::function<bool(std::int64_t, std::int64_t)> RecoveryProgressOf(EngineContext& ctx, int fromPercent) {
    if (fromPercent > 0) {
        // Tenths of a percent, so that a long last phase still moves the bar.
        constexpr std::int64_t kScale = 1000;
        const std::int64_t from = std::clamp(fromPercent, 0, 100) * kScale / 100;
        return [&ctx, from, shown = std::int64_t{-1}](std::int64_t done, std::int64_t total) mutable {
            Host& host = ctx.host;
            const std::int64_t part =
                total > 0 ? std::clamp<std::int64_t>(done, 0, total) * (kScale - from) / total : 0;
            shown = std::max(shown, from + part);
            ctx.work.total = kScale;
            ctx.work.done = shown;
            ctx.Report();
            host.Pump();
            return !host.CancelRequested();
        };
    }
    return [&ctx](std::int64_t done, std::int64_t total) {
        Host& host = ctx.host;
        ctx.work.total = total;
        ctx.work.done = done;
        ctx.work.bytes = done;
        ctx.Report();
        host.Pump();
        return !host.CancelRequested();
    };
}

// The base ends in a dot for a .par2 name: "data.par2" and "data.vol003+04.par2" both give
// "data.". Any other name is taken for a portion and handed to PortionBaseName.
std::string RecoveryBaseOf(std::string_view entryName) {
    std::string_view name = entryName;
    if (name.ends_with(".par2")) {
        name.remove_suffix(4);  // keeps the dot
        const std::size_t vol = name.rfind(".vol");
        // A ".vol" counts as a volume part only when a "+" or "-" follows it. "my.volume.par2" has
        // neither, so its base stays "my.volume.".
        if (vol != std::string_view::npos && name.find_first_of("+-", vol) != std::string_view::npos) {
            return std::string(name.substr(0, vol + 1));
        }
        return std::string(name);
    }
    return PortionBaseName(entryName);
}

// Turns a chosen .par2 file into the name of portion 1 of the same set, found by scanning the
// folder. Every other entry comes back unchanged, and so does the .par2 name when the folder
// cannot be read or holds no such portion.
std::string FirstPortionEntry(const fs::path& folder, std::string_view entry) {
    if (!entry.ends_with(".par2")) {
        return std::string(entry);
    }
    const std::string base = RecoveryBaseOf(entry);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // An error from is_regular_file only skips this entry: increment then overwrites `ec`
        // before the loop tests it.
        if (PortionNumberOf(name, base) == 1 && it->is_regular_file(ec)) {
            return name;
        }
    }
    return std::string(entry);
}

SetRecoveryStatus CheckSetRecovery(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                                   const VerifyReport* own) {
    SetRecoveryStatus status;
    status.base = RecoveryBaseOf(entryName);
    LoadStats loading;
    status.load = LoadRecoverySet(
        folder, status.base, status.set,
        [&ctx] {
            ctx.host.Pump();
            return !ctx.host.CancelRequested();
        },
        &loading);
    if (loading.stopped) {
        status.cancelled = true;
        return status;
    }
    if (status.load != RecoveryLoad::Ok) {
        return status;
    }
    status.standing = StandingByNames(folder, status);
    if (status.NotUsed()) {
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
    status.portionsCovered = LostPortionsCovered(static_cast<std::uint32_t>(status.set.slices.size()),
                                                 static_cast<std::uint32_t>(largest));
    if (!status.check.AllIntact()) {
        JudgeByOwnEvidence(ctx, folder, entryName, own, status);
    }
    return status;
}

std::string RecoveryStatusText(const SetRecoveryStatus& status, const TranslationTable& table) {
    if (!status.Present() || status.cancelled) {
        return {};
    }
    if (status.NotUsed()) {
        return table.Translate(status.standing == RecoveryStanding::Stale ? "RecoveryStale"
                                                                          : "RecoveryNotOwn");
    }
    if (!status.Usable()) {
        return table.Translate("RecoveryUnusable");
    }
    if (!status.NeedsRepair()) {
        const std::string_view key = status.portionsCovered == 0   ? "RecoveryReadySectors"
                                     : status.portionsCovered == 1 ? "RecoveryReadyOne"
                                                                   : "RecoveryReady";
        return FillText(table, key,
                        {std::to_string(status.set.slices.size()), std::to_string(status.set.sliceSize),
                         std::to_string(status.portionsCovered)});
    }
    std::vector<std::string> clauses;
    // One portion is named by its number and its file's name, several by their numbers.
    const auto add = [&](const std::vector<std::int64_t>& numbers, std::string_view one,
                         std::string_view many) {
        if (numbers.size() == 1) {
            const std::int64_t n = numbers.front();
            clauses.push_back(
                FillText(table, one,
                         {std::to_string(n),
                          DisplayText(PortionFileName(status.base, n, n == 1 && status.selfRebuilding))}));
        } else if (!numbers.empty()) {
            clauses.push_back(FillText(table, many, {JoinList(Texts(numbers), table)}));
        }
    };
    add(status.missing, "RecoveryPortionMissing", "RecoveryPortionsMissing");
    add(status.damaged, "RecoveryPortionDamaged", "RecoveryPortionsDamaged");
    for (const std::string& name : status.otherMissing) {
        clauses.push_back(FillText(table, "RecoveryNamedMissing", {name}));
    }
    for (const std::string& name : status.otherDamaged) {
        clauses.push_back(FillText(table, "RecoveryNamedDamaged", {name}));
    }
    // A clause that starts with a file's name keeps the name as it is spelled.
    std::string text = JoinList(clauses, table);
    if (!status.missing.empty() || !status.damaged.empty()) {
        text = Capitalised(std::move(text));
    }
    const std::size_t lost = status.missing.size() + status.damaged.size() + status.otherMissing.size() +
                             status.otherDamaged.size();
    if (status.check.Repairable()) {
        text += table.Translate(lost == 1 ? "RecoveryCanRestoreOne" : "RecoveryCanRestoreMany");
    } else if (status.damaged.empty() && status.otherDamaged.empty()) {
        // Whole portions lost: said in portions, as the recovery data was chosen.
        text += FillText(table, lost == 1 ? "RecoveryShortPortionOne" : "RecoveryShortPortions",
                         {std::to_string(lost), std::to_string(status.portionsCovered)});
    } else {
        const std::uint32_t needed = status.check.badSlices;
        const std::uint32_t have = status.check.recoverySlices;
        text += FillText(table, lost == 1 ? "RecoveryShortOne" : "RecoveryShort",
                         {std::to_string(needed), std::to_string(have), std::to_string(needed - have)});
    }
    if (status.standing == RecoveryStanding::Undecided) {
        text += table.Translate("RecoveryUndecided");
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
    ctx.BeginWork(WorkPhase::Repairing, request.progressBars);
    return RepairChecked(request, CheckSetRecovery(ctx, request.folder, request.entry), ctx);
}

RepairOffer OfferRepairBeforeRebuild(const RepairCommandRequest& request, EngineContext& ctx) {
    if (request.entry.empty() || FindRecoveryFiles(request.folder, RecoveryBaseOf(request.entry)).empty()) {
        return RepairOffer::Proceed;
    }
    Host& host = ctx.host;
    host.ClearCancel();
    ctx.BeginWork(WorkPhase::Verifying, request.progressBars);
    const SetRecoveryStatus status = CheckSetRecovery(ctx, request.folder, request.entry);
    host.EndWork();
    if (status.cancelled) {
        ShowMessage(ctx, CommandMessage::RebuildCancelled);
        return RepairOffer::Declined;
    }
    // Recovery files that cannot be used leave the set's own checks to the rebuild; ones that
    // are not the set's own are said to be so, once.
    if (status.NotUsed()) {
        ShowMessage(ctx, CommandMessage::RecoveryNotUsed, RecoveryStatusText(status, ctx.text));
    }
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
    ctx.BeginWork(WorkPhase::Repairing, request.progressBars);
    return RepairChecked(request, status, ctx) == CommandOutcome::Done ? RepairOffer::Repaired
                                                                       : RepairOffer::Declined;
}

namespace {

CommandOutcome RepairChecked(const RepairCommandRequest& request, const SetRecoveryStatus& status,
                             EngineContext& ctx) {
    // What killed runs left in the folder goes, whatever this one finds to do.
    RemoveDeadLeftovers(request.folder);
    Host& host = ctx.host;
    const auto finish = [&](CommandMessage message, std::string_view detail, CommandOutcome outcome) {
        host.EndWork();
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
    // Nothing to restore is said only of a set that its own checks find whole.
    if (status.NotUsed() || !status.NeedsRepair()) {
        const VerifyReport own =
            VerifySet(ctx, request.folder, FirstPortionEntry(request.folder, request.entry));
        if (own.verdict == VerifyVerdict::Cancelled) {
            return finish(CommandMessage::RepairCancelled, {}, CommandOutcome::Cancelled);
        }
        const std::string notice =
            status.NotUsed() ? RecoveryStatusText(status, ctx.text) + "  " : std::string();
        if (own.IsWhole()) {
            return status.NotUsed()
                       ? finish(CommandMessage::RepairNothingToRestore, notice, CommandOutcome::Done)
                       : finish(CommandMessage::RepairNothingToDo, {}, CommandOutcome::Done);
        }
        return finish(CommandMessage::RepairCannotMend, notice + VerifyMessage(own, ctx.text),
                      CommandOutcome::Failed);
    }
    const std::string shortText = RecoveryStatusText(status, ctx.text);
    if (!status.Repairable()) {
        return finish(CommandMessage::RepairNotEnough, shortText, CommandOutcome::Failed);
    }
    RepairRequest repair;
    repair.folder = request.folder;
    const std::string base = status.base;
    // Only the set's own members: portions 1 to its last, the first as NAME.exe only in a
    // self-rebuilding set.
    repair.mayWrite = [&status, &base](std::string_view name) {
        const std::int64_t n = PortionNumberOf(name, base);
        return n > 0 && n <= status.lastPortion && HasExeExtension(name) == (n == 1 && status.selfRebuilding);
    };
    repair.progress = RecoveryProgressOf(ctx);
    // A restored portion gets the rights its intact siblings have. NAME.exe may also be run by
    // whoever may read it, as the split made it, but only when what stands before its header
    // is one of this program's own self-rebuilders byte for byte.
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
    repair.modeFor = [siblingMode](std::string_view) -> mode_t { return siblingMode; };
    repair.mayRun = [&ctx](std::string_view name, int descriptor) {
        return HasExeExtension(name) && HoldsOwnStub(descriptor, ctx.stubFolder);
    };
    RepairReport report;
    const RepairResult result = RepairProtectedFiles(status.set, status.check, repair, report);
    switch (result) {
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
    const std::string restoredText = JoinList(names, ctx.text);
    // Restored as described is not yet whole: the set's own checks have the last word.
    const VerifyReport after =
        VerifySet(ctx, request.folder, FirstPortionEntry(request.folder, request.entry));
    if (after.verdict == VerifyVerdict::Fault) {
        return finish(CommandMessage::RepairNotWhole, restoredText + ".  " + VerifyMessage(after, ctx.text),
                      CommandOutcome::Failed);
    }
    return finish(CommandMessage::RepairDone, restoredText, CommandOutcome::Done);
}

}  // namespace

}  // namespace zarnik
