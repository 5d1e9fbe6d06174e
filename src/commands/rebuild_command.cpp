#include "commands/rebuild_command.h"

#include <optional>
#include <string>
#include <system_error>

#include "commands/messages.h"
#include "commands/output_checks.h"
#include "commands/pending_output.h"
#include "core/checksum_file.h"
#include "core/drive_utils.h"
#include "core/format.h"
#include "core/progress.h"
#include "core/rebuild_engine.h"
#include "core/temp_file.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

// Whether a rebuilt file may take the place of what `path` names: nothing, a file, or a link
// (the link itself is replaced). A device, pipe or folder under that name is never replaced.
bool Replaceable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !fs::exists(status) || fs::is_regular_file(status) || fs::is_symlink(status);
}

RebuildReport Ended(CommandOutcome outcome) {
    RebuildReport report;
    report.outcome = outcome;
    return report;
}

// The Build output: asks for the folder (unless the file is given), settles a clash with the
// file-exists question and the save dialog. Empty when the person cancelled; the message
// has been shown.
std::optional<fs::path> ChooseOutput(const RebuildRequest& request, const RebuildJob& job,
                                     EngineContext& ctx) {
    Host& host = ctx.host;
    fs::path output;
    if (request.outputFile) {
        output = *request.outputFile;
    } else {
        // The name comes from the header, so it is made safe before it names a file.
        const std::string name = SafeOutputName(job.header.storedPath, job.baseName);
        const auto folder = host.ChooseDestinationFolder(DisplayText(name), job.header.originalSize);
        if (!folder) {
            ShowMessage(ctx, CommandMessage::RebuildCancelled);
            return std::nullopt;
        }
        output = *folder / name;
    }
    // A link counts as an existing name even when it leads nowhere: it is asked about like
    // a file, and the rename then replaces the link itself.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(output, ec)) || !Replaceable(output)) {
        return output;
    }
    switch (host.AskFileExists(DisplayText(output.string()), FileExistsMode::Build)) {
        case FileExistsAnswer::Overwrite:
            return output;
        case FileExistsAnswer::Rename:
            // The save dialog asks itself before it names an existing file.
            if (auto chosen = host.AskSaveName(output)) {
                return chosen;
            }
            break;
        default:
            break;
    }
    ShowMessage(ctx, CommandMessage::RebuildCancelled);
    return std::nullopt;
}

void ShowProgressWindow(const RebuildRequest& request, EngineContext& ctx) {
    Host& host = ctx.host;
    host.SetStatusPanel(1, "1 " + ctx.Tr("PortionText"));
    host.SetStatusPanel(0, ctx.Tr("InProgress"));
    if (request.progressBars) {
        host.SetBarLabels(ctx.Tr("Read"), ctx.Tr("Written"));
        host.SetProgressHeading(ctx.Tr(request.mode == RebuildMode::Build ? "F5L6Rebuild" : "F5L6Compare"));
        host.SetPortionLine(ctx.Tr("PortionsProcessed") + "1");
        host.ShowProgress();
    }
    host.Pump();
}

// Runs the engine into `file` at `path`; shows the cancel message. Completed only when the
// engine verified the output and nobody cancelled.
RebuildOutcome Transfer(const RebuildRequest& request, RebuildJob& job, File file, const fs::path& path,
                        EngineContext& ctx) {
    ShowProgressWindow(request, ctx);
    RebuildOutcome outcome = RebuildOutcome::RebuildFailed;
    try {
        outcome = Rebuild(ctx, job, std::move(file), path);
    } catch (...) {
        // Nothing escapes to the caller: whatever broke the transfer ends it as a failure.
        outcome = RebuildOutcome::RebuildFailed;
    }
    ctx.host.StopProgressTimer();
    ctx.tempFile.RemoveLeftover();
    if (outcome == RebuildOutcome::RebuildCancelled || ctx.host.CancelRequested()) {
        ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
        ShowMessage(ctx, CommandMessage::RebuildCancelled);
        return RebuildOutcome::RebuildCancelled;
    }
    if (outcome == RebuildOutcome::RebuildFailed) {
        ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
    }
    return outcome;
}

// "  Checksum file: NAME", and the line at fault when there is one.
std::string ChecksumDetail(const EngineContext& ctx, const SetChecksum& checksum) {
    std::string text = ctx.Tr("ChecksumFileLabel") + DisplayText(checksum.path.string());
    if (checksum.status == ChecksumFileStatus::Malformed && checksum.badLine > 0) {
        text += ctx.Tr("ChecksumLineLabel") + std::to_string(checksum.badLine);
    }
    return text;
}

// Reads the set's checksum file, unless the person chose to ignore it. One that is there but
// cannot be used, or describes another set, is never taken for "no checksum file": the
// command stops there, unless the person chooses to go on without it. False when it stops;
// `checksum` is set only to a file the set can be held against.
bool TakeChecksum(const RebuildRequest& request, const RebuildJob& job, EngineContext& ctx,
                  std::optional<SetChecksum>& checksum) {
    checksum.reset();
    if (request.checksum == ChecksumChoice::Ignore) {
        return true;
    }
    SetChecksum found =
        LoadSetChecksum(job.portionFolder, job.baseName, job.firstPortionPath.filename().string());
    if (!found.Present()) {
        return true;
    }
    if (found.Usable()) {
        checksum = std::move(found);
        return true;
    }
    const CommandMessage id =
        found.otherSet ? CommandMessage::ChecksumOtherSet : CommandMessage::ChecksumFileDamaged;
    return ShowChecksumMessage(ctx, id, ChecksumDetail(ctx, found), request.checksum);
}

// Holds the rebuilt data (its digest, and the portions read) against the checksum file. A file
// whose lines describe more or fewer portions than the set has is another set's. True when
// the rebuilt file may be put in place.
bool RebuiltMatches(const RebuildRequest& request, const RebuildJob& job, const SetChecksum& checksum,
                    EngineContext& ctx) {
    if (checksum.portionCount != job.portionNumber) {
        return ShowChecksumMessage(ctx, CommandMessage::ChecksumOtherSet, ChecksumDetail(ctx, checksum),
                                   request.checksum);
    }
    if (checksum.list.original && job.outputSha256 != checksum.list.original->sha256) {
        return ShowChecksumMessage(ctx, CommandMessage::RebuiltChecksumDiffers, ChecksumDetail(ctx, checksum),
                                   request.checksum);
    }
    return true;
}

CommandOutcome OutcomeOf(RebuildOutcome outcome) {
    return outcome == RebuildOutcome::RebuildCancelled ? CommandOutcome::Cancelled : CommandOutcome::Failed;
}

RebuildReport Build(const RebuildRequest& request, RebuildJob& job, std::optional<SetChecksum> checksum,
                    bool removable, EngineContext& ctx) {
    const auto chosen = ChooseOutput(request, job, ctx);
    if (!chosen) {
        return Ended(CommandOutcome::Cancelled);
    }
    const fs::path output = *chosen;
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    if (!IsFolder(folder)) {
        ShowMessage(ctx, CommandMessage::OutputFolderMissing);
        return Ended(CommandOutcome::Refused);
    }
    // Writing a portion of this very set (by name, link or hard link) would destroy it.
    if (!Replaceable(output) || IsPortionOfSet(job, output)) {
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    // The rebuilt file is written beside the file it replaces: both must fit.
    const std::int64_t free = ctx.drives.FreeSpace(folder);
    if (free >= 0 && free < job.header.originalSize) {
        ShowMessage(ctx, CommandMessage::OutputNoRoom);
        return Ended(CommandOutcome::Refused);
    }
    // The rebuilt data is hashed as the transfer writes it, never read back. Across removable
    // disks the checksum file is only found on the last one, after the transfer.
    const bool checkLater = removable && request.checksum != ChecksumChoice::Ignore;
    job.hashOutput = checksum.has_value() || checkLater;
    PendingOutput pending;
    File file;
    if (!pending.Create(output, file)) {
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    const RebuildOutcome outcome = Transfer(request, job, std::move(file), pending.TempPath(), ctx);
    if (outcome != RebuildOutcome::RebuildCompleted) {
        return Ended(OutcomeOf(outcome));
    }
    if (checkLater) {
        ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
        if (!TakeChecksum(request, job, ctx, checksum)) {
            return Ended(CommandOutcome::Failed);
        }
    }
    if (checksum) {
        ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
        if (!RebuiltMatches(request, job, *checksum, ctx)) {
            return Ended(CommandOutcome::Failed);
        }
    }
    if (!pending.Commit()) {
        ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
        ShowMessage(ctx, CommandMessage::OutputNotPlaced);
        return Ended(CommandOutcome::Failed);
    }
    ShowMessage(ctx, CommandMessage::RebuildDone);
    ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
    RebuildReport report = Ended(CommandOutcome::Done);
    report.output = output;
    return report;
}

RebuildReport Compare(const RebuildRequest& request, RebuildJob& job, EngineContext& ctx) {
    File file;
    const fs::path temp = CreateTempFile(file);
    if (temp.empty()) {
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    // The copy is only for the comparison: it goes whatever the outcome.
    struct RemoveTemp {
        fs::path path;
        ~RemoveTemp() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } removeTemp{temp};
    job.outputInTempFolder = true;
    const RebuildOutcome outcome = Transfer(request, job, std::move(file), temp, ctx);
    if (outcome != RebuildOutcome::RebuildCompleted) {
        return Ended(OutcomeOf(outcome));
    }
    ShowMessage(ctx, CommandMessage::RebuildDone);
    ResetProgress(ctx.host, ctx.text, 0, 0, 0, 0, 0);
    RebuildReport report = Ended(CommandOutcome::Done);
    // The stored path's bytes name the original, exactly as the split recorded them.
    report.comparison = ctx.host.ShowComparison(fs::path(job.header.storedPath), temp);
    return report;
}

}  // namespace

RebuildReport RebuildSplitFile(const RebuildRequest& request, EngineContext& ctx) {
    ctx.host.ClearCancel();
    const bool build = request.mode == RebuildMode::Build;
    if (request.entry.empty()) {
        ShowMessage(ctx,
                    build ? CommandMessage::NoSetSelectedToRebuild : CommandMessage::NoSetSelectedToCompare);
        return Ended(CommandOutcome::Refused);
    }
    std::optional<RebuildJob> job = OpenSplitFile(ctx, request.folder, request.entry);
    if (!job) {
        return Ended(CommandOutcome::Failed);
    }
    // Evidence that cannot be used stops the command before anything is asked or written.
    const bool removable = ctx.drives.Type(job->portionFolder) == DriveType::Removable;
    std::optional<SetChecksum> checksum;
    if (!removable && !TakeChecksum(request, *job, ctx, checksum)) {
        return Ended(CommandOutcome::Refused);
    }
    RebuildReport report =
        build ? Build(request, *job, std::move(checksum), removable, ctx) : Compare(request, *job, ctx);
    ctx.tempFile.RemoveLeftover();
    return report;
}

}  // namespace zarnik
