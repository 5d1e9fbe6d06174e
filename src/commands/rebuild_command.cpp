// SPDX-License-Identifier: MIT
#include "commands/rebuild_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "commands/messages.h"
#include "commands/output_checks.h"
#include "commands/pending_output.h"
#include "commands/stray_portions.h"
#include "core/engine/progress.h"
#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/io/drive_utils.h"
#include "core/rebuild/rebuild_engine.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

RebuildReport Ended(CommandOutcome outcome) {
    RebuildReport report;
    report.outcome = outcome;
    return report;
}

// Where a rebuilt file goes, and what it may replace there.
struct OutputChoice {
    fs::path path;
    // The file that was under the name when the person agreed to replace it; nothing when the
    // name was free, which it must then still be at the end.
    std::optional<FileIdentity> replaced;
};

enum class Choice { Chosen, Cancelled, Refused };

// Refuses, with its message, a name no rebuilt file ever takes: one of the system's, or one
// that is (or leads to) anything but a regular file. A free name, a file or a link to one or
// to nothing passes.
bool UsableOutputName(const fs::path& output, EngineContext& ctx) {
    switch (ClassifyOutputName(output)) {
        case OutputName::Usable:
            return true;
        case OutputName::SystemName:
            ShowMessage(ctx, CommandMessage::OutputSystemName, DisplayText(output.string()));
            return false;
        case OutputName::NotRegular:
            ShowMessage(ctx, CommandMessage::OutputNotRegular, DisplayText(output.string()));
            return false;
    }
    return false;
}

// The Build output: asks for the folder (unless the file is given), settles a clash with the
// file-exists question and the save dialog. On Cancelled and Refused the message has been
// shown.
Choice ChooseOutput(const RebuildRequest& request, const RebuildJob& job, EngineContext& ctx,
                    OutputChoice& choice) {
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
            return Choice::Cancelled;
        }
        output = *folder / name;
    }
    if (!UsableOutputName(output, ctx)) {
        return Choice::Refused;
    }
    // A link counts as an existing name even when it leads nowhere: it is asked about like a
    // file, and then replaced itself. What is there now is what the person agrees to replace.
    const std::optional<FileIdentity> existing = IdentityOfName(output);
    if (!existing) {
        choice = {output, std::nullopt};
        return Choice::Chosen;
    }
    switch (host.AskFileExists(DisplayText(output.string()), FileExistsMode::Build)) {
        case FileExistsAnswer::Overwrite:
            choice = {output, existing};
            return Choice::Chosen;
        case FileExistsAnswer::Rename:
            // The save dialog asks itself before it names an existing file.
            if (const auto chosen = host.AskSaveName(output)) {
                if (!UsableOutputName(*chosen, ctx)) {
                    return Choice::Refused;
                }
                choice = {*chosen, IdentityOfName(*chosen)};
                return Choice::Chosen;
            }
            break;
        default:
            break;
    }
    ShowMessage(ctx, CommandMessage::RebuildCancelled);
    return Choice::Cancelled;
}

// The permission bits of the rebuilt file: those of the first portion, as a new file gets them
// under the umask. A self-rebuilding first portion is executable for its program's sake, not
// for the original's.
mode_t RebuiltFileMode(const RebuildJob& job) {
    struct stat st {};
    mode_t bits = 0666;
    if (::fstat(job.portion.Descriptor(), &st) == 0) {
        bits = st.st_mode & 0777;
    }
    if (job.selfRebuilding) {
        bits &= 0666;
    }
    return bits & ~CurrentUmask();
}

void ShowProgressWindow(const RebuildRequest& request, EngineContext& ctx) {
    ctx.BeginWork(request.mode == RebuildMode::Build ? WorkPhase::Rebuilding : WorkPhase::Comparing,
                  request.progressBars);
    ctx.host.Pump();
}

// Runs the engine into `file` (or into the job's comparison); shows the cancel message. Completed only when
// the engine verified the output and nobody cancelled. The caller owns the file's name (or its lack of one),
// so the engine removes nothing.
RebuildOutcome Transfer(const RebuildRequest& request, RebuildJob& job, File file, EngineContext& ctx) {
    ShowProgressWindow(request, ctx);
    RebuildOutcome outcome = RebuildOutcome::RebuildFailed;
    try {
        outcome = Rebuild(ctx, job, std::move(file), {});
    } catch (...) {
        // Nothing escapes to the caller: whatever broke the transfer ends it as a failure.
        outcome = RebuildOutcome::RebuildFailed;
    }
    ctx.host.FinishWork();
    ctx.tempFile.RemoveLeftover();
    if (outcome == RebuildOutcome::RebuildCancelled || ctx.host.CancelRequested()) {
        ReportNothingDone(ctx);
        ShowMessage(ctx, CommandMessage::RebuildCancelled);
        return RebuildOutcome::RebuildCancelled;
    }
    if (outcome == RebuildOutcome::RebuildFailed) {
        ReportNothingDone(ctx);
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

// After a Build's transfer: the checksum file (found only now across removable disks) held
// against the rebuilt data, then, as a verify orders them, the portions after the end. False,
// with its message shown, when the data may not be used.
bool ChecksAfterTransfer(const RebuildRequest& request, const RebuildJob& job,
                         std::optional<SetChecksum>& checksum, bool removable, EngineContext& ctx) {
    const bool checkLater = removable && request.checksum != ChecksumChoice::Ignore;
    if (checkLater) {
        ReportNothingDone(ctx);
        if (!TakeChecksum(request, job, ctx, checksum)) {
            return false;
        }
    }
    if (checksum) {
        ReportNothingDone(ctx);
        if (!RebuiltMatches(request, job, *checksum, ctx)) {
            return false;
        }
    }
    return NoStrayPortions(job, removable, ctx);
}

// A Build onto an open descriptor: no name to choose, make or put in place.
RebuildReport Stream(const RebuildRequest& request, RebuildJob& job, std::optional<SetChecksum> checksum,
                     bool removable, EngineContext& ctx) {
    const int fd = ::fcntl(request.outputDescriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        ctx.host.NoteFailureCause({}, errno);
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    // A descriptor that leads to a portion of this very set would destroy it as it is read.
    if (const auto portion = PortionOfSet(job, fs::path("/proc/self/fd") / std::to_string(fd))) {
        ::close(fd);
        ShowMessage(ctx, CommandMessage::OutputIsPortion, DisplayText(*portion));
        return Ended(CommandOutcome::Refused);
    }
    File output;
    output.Adopt(fd);
    const bool checkLater = removable && request.checksum != ChecksumChoice::Ignore;
    job.hashOutput = checksum.has_value() || checkLater;
    const RebuildOutcome outcome = Transfer(request, job, std::move(output), ctx);
    if (outcome != RebuildOutcome::RebuildCompleted) {
        return Ended(OutcomeOf(outcome));
    }
    if (!ChecksAfterTransfer(request, job, checksum, removable, ctx)) {
        return Ended(CommandOutcome::Failed);
    }
    ShowMessage(ctx, CommandMessage::RebuildDone);
    ReportNothingDone(ctx);
    return Ended(CommandOutcome::Done);
}

RebuildReport Build(const RebuildRequest& request, RebuildJob& job, std::optional<SetChecksum> checksum,
                    bool removable, EngineContext& ctx) {
    if (request.outputDescriptor >= 0) {
        return Stream(request, job, std::move(checksum), removable, ctx);
    }
    OutputChoice choice;
    switch (ChooseOutput(request, job, ctx, choice)) {
        case Choice::Chosen:
            break;
        case Choice::Cancelled:
            return Ended(CommandOutcome::Cancelled);
        case Choice::Refused:
            return Ended(CommandOutcome::Refused);
    }
    const fs::path& output = choice.path;
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    if (!IsFolder(folder)) {
        ShowMessage(ctx, CommandMessage::OutputFolderMissing);
        return Ended(CommandOutcome::Refused);
    }
    // Writing a portion of this very set (by name, link or hard link) would destroy it.
    if (const auto portion = PortionOfSet(job, output)) {
        ShowMessage(ctx, CommandMessage::OutputIsPortion, DisplayText(*portion));
        return Ended(CommandOutcome::Refused);
    }
    // A file system mounted read-only takes nothing, whatever room it shows: the reason is
    // that, not a full disk.
    struct statvfs system {};
    if (::statvfs(folder.c_str(), &system) == 0 && (system.f_flag & ST_RDONLY) != 0) {
        ctx.host.NoteFailureCause(output, EROFS);
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    // The rebuilt file is written beside the file it replaces: both must fit.
    const std::int64_t free = ctx.drives.FreeSpace(folder);
    if (free >= 0 && free < job.header.originalSize) {
        ctx.host.NoteFailureCause(output, 0);
        ShowMessage(ctx, CommandMessage::OutputNoRoom);
        return Ended(CommandOutcome::Refused);
    }
    // The rebuilt data is hashed as the transfer writes it, never read back. Across removable
    // disks the checksum file is only found on the last one, after the transfer.
    const bool checkLater = removable && request.checksum != ChecksumChoice::Ignore;
    job.hashOutput = checksum.has_value() || checkLater;
    const mode_t mode = RebuiltFileMode(job);
    PendingOutput pending;
    if (!pending.Create(output, choice.replaced)) {
        // Create leaves the reason of the call that failed in errno.
        ctx.host.NoteFailureCause(output, errno);
        ShowMessage(ctx, CommandMessage::OutputNotCreated);
        return Ended(CommandOutcome::Refused);
    }
    // The pending output owns the file and its name: the engine only writes and closes.
    job.outputName = output;
    const RebuildOutcome outcome = Transfer(request, job, pending.Writer(), ctx);
    if (outcome != RebuildOutcome::RebuildCompleted) {
        return Ended(OutcomeOf(outcome));
    }
    if (!ChecksAfterTransfer(request, job, checksum, removable, ctx)) {
        return Ended(CommandOutcome::Failed);
    }
    errno = 0;
    const PlaceOutcome placed = pending.Commit(mode);
    // Commit leaves the reason of the call that failed in errno.
    const int placeError = errno;
    if (placed != PlaceOutcome::Placed) {
        ReportNothingDone(ctx);
        const std::string name = DisplayText(output.string());
        switch (placed) {
            case PlaceOutcome::NameTaken:
                ShowMessage(ctx, CommandMessage::OutputTaken, name);
                break;
            case PlaceOutcome::NameChanged:
                ShowMessage(ctx, CommandMessage::OutputChanged, name);
                break;
            default:
                ctx.host.NoteFailureCause(output, placeError);
                ShowMessage(ctx, CommandMessage::OutputNotPlaced);
                break;
        }
        return Ended(CommandOutcome::Failed);
    }
    // The work is over before it is announced: no progress window stands behind the box.
    ctx.host.EndWork();
    ShowMessage(ctx, CommandMessage::RebuildDone);
    ReportNothingDone(ctx);
    RebuildReport report = Ended(CommandOutcome::Done);
    report.output = output;
    return report;
}

RebuildReport Compare(const RebuildRequest& request, RebuildJob& job, bool removable, EngineContext& ctx) {
    // The stored path's bytes name the original, exactly as the split recorded them. The set
    // is held against it block by block as it is rebuilt: nothing is written anywhere, and the
    // first difference ends the rebuild there.
    // A password-protected set stores no folder, only the name: its original is looked for
    // beside the set.
    const fs::path original =
        job.sealed ? job.portionFolder / job.header.storedPath : fs::path(job.header.storedPath);
    StreamCompare compare;
    if (compare.Open(original)) {
        job.compareWith = &compare;
        const RebuildOutcome outcome = Transfer(request, job, File{}, ctx);
        job.compareWith = nullptr;
        if (outcome == RebuildOutcome::RebuildFailed || outcome == RebuildOutcome::RebuildCancelled) {
            return Ended(OutcomeOf(outcome));
        }
        // A set rebuilt to its end is whole only without portions after its last one.
        if (outcome == RebuildOutcome::RebuildCompleted && !NoStrayPortions(job, removable, ctx)) {
            return Ended(CommandOutcome::Failed);
        }
    }
    const CompareVerdict verdict = compare.Finish();
    // The rebuild is only the way there: the comparison's verdict is what a compare says.
    ReportNothingDone(ctx);
    ctx.host.EndWork();
    RebuildReport report = Ended(CommandOutcome::Done);
    report.comparison = verdict.result;
    report.firstDifference = verdict.firstDifference;
    ctx.host.ShowCompareVerdict(original, job.firstPortionPath, verdict);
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
    std::optional<RebuildJob> job = OpenSplitFile(ctx, request.folder, request.entry, request.password);
    if (!job) {
        return Ended(CommandOutcome::Failed);
    }
    // Evidence that cannot be used stops the command before anything is asked or written.
    const bool removable = ctx.drives.Type(job->portionFolder) == DriveType::Removable;
    std::optional<SetChecksum> checksum;
    if (!removable && !TakeChecksum(request, *job, ctx, checksum)) {
        return Ended(CommandOutcome::Refused);
    }
    RebuildReport report = build ? Build(request, *job, std::move(checksum), removable, ctx)
                                 : Compare(request, *job, removable, ctx);
    ctx.tempFile.RemoveLeftover();
    return report;
}

}  // namespace zarnik
