// SPDX-License-Identifier: MIT
#include "commands/split_command.h"

#include <sys/stat.h>

#include <cerrno>

#include <string>

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "commands/recovery_promise.h"
#include "core/format/stub_provision.h"
#include "core/io/drive_utils.h"
#include "core/split/split_engine.h"

namespace zarnik {

CommandOutcome RunSplitCommand(const SplitRequest& request, EngineContext& ctx) {
    // The first refusal that applies wins, in this order.
    if (request.source.empty()) {
        ShowMessage(ctx, CommandMessage::NoSourceSelected);
        return CommandOutcome::Refused;
    }
    if (request.portionSize < kSmallestPortion && request.portionSize != kFreeSpacePortion) {
        ShowMessage(ctx, CommandMessage::PortionTooSmall, std::to_string(kSmallestPortion) + " ");
        return CommandOutcome::Refused;
    }
    // A missing folder would otherwise be taken for a full disk and offered for erasing.
    if (!IsFolder(request.destination)) {
        ShowMessage(ctx, CommandMessage::DestinationMissing);
        return CommandOutcome::Refused;
    }
    const DriveType type = ctx.drives.Type(request.destination);
    if (type == DriveType::CdRom) {
        ShowMessage(ctx, CommandMessage::ReadOnlyDestination, DriveTypeName(type));
        return CommandOutcome::Refused;
    }

    // A set asked to be password-protected is never written without its password.
    if ((request.sealed && request.password == nullptr) ||
        (request.password != nullptr && request.password->Empty())) {
        ShowMessage(ctx, CommandMessage::SealEmptyPassword);
        return CommandOutcome::Refused;
    }
    // A sealed set's self-rebuilder is the Linux one of password-protected sets: none is made
    // for Windows, and a build without it has none at all.
    if (request.password != nullptr && request.selfRebuilding) {
        if (request.stubSystem == StubSystem::Windows) {
            ShowMessage(ctx, CommandMessage::SealNoWindowsRebuilder);
            return CommandOutcome::Refused;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(StubDataPath(ctx, request.compressed, StubSystem::Linux, true),
                                              ec)) {
            ShowMessage(ctx, CommandMessage::SealNoSelfRebuilder);
            return CommandOutcome::Refused;
        }
    }
    // Recovery files that could not describe the set are refused before anything is written. A
    // compressed or sealed split's portions are known only once made: the recovery files say
    // it then.
    if (request.recovery.Wanted() && !request.compressed && request.password == nullptr) {
        const std::vector<std::uint64_t> lengths = PlannedPortionLengths(request, ctx);
        if (!lengths.empty() &&
            !PromiseFor(request.recovery, SplitBaseName(request.NamedSource()), lengths,
                        request.selfRebuilding, static_cast<std::uint64_t>(request.portionSize))
                 .fits) {
            ShowMessage(ctx, CommandMessage::RecoveryTooManyPortions);
            return CommandOutcome::Refused;
        }
    }
    SplitReport report;
    SplitOutcome outcome = SplitOutcome::Cancelled;
    RecoveryCompanion recovery(request, ctx);
    try {
        outcome = SplitFile(request, ctx, &report, request.recovery.Wanted() ? &recovery : nullptr);
    } catch (...) {
        // Whatever escapes the split counts as a cancelled one.
        outcome = SplitOutcome::Cancelled;
    }
    CommandOutcome result = CommandOutcome::Failed;
    switch (outcome) {
        case SplitOutcome::Completed:
            result = CommandOutcome::Done;
            break;
        case SplitOutcome::Stopped:
            break;
        case SplitOutcome::Cancelled:
            ShowMessage(ctx, CommandMessage::SplitCancelled);
            result = CommandOutcome::Cancelled;
            break;
        case SplitOutcome::CannotCreate:
            ShowMessage(ctx, CommandMessage::PortionNotCreated, std::to_string(report.portionNumber));
            break;
        case SplitOutcome::SourceTooSmall:
            ShowMessage(ctx, CommandMessage::SourceSmallerThanPortion);
            break;
        case SplitOutcome::CannotRead: {
            // A name with nothing under it is missing, not a question of rights.
            struct stat st {};
            const bool missing = ::lstat(request.source.c_str(), &st) != 0 && errno == ENOENT;
            ShowMessage(ctx, missing ? CommandMessage::SourceMissing : CommandMessage::SourceUnreadable);
            break;
        }
        case SplitOutcome::ChecksumNotWritten:
            ShowMessage(ctx, CommandMessage::ChecksumNotWritten);
            break;
        case SplitOutcome::CompanionFailed:
            recovery.ShowFailure();
            break;
    }
    ctx.tempFile.RemoveLeftover();
    return result;
}

}  // namespace zarnik
