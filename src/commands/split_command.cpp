// SPDX-License-Identifier: MIT
#include "commands/split_command.h"

#include <string>

#include "commands/messages.h"
#include "commands/recovery_command.h"
#include "core/drive_utils.h"
#include "core/split_engine.h"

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
    if (RefuseRecovery(request, type, ctx)) {
        return CommandOutcome::Refused;
    }

    SplitReport report;
    int outcome = kSplitCancelled;
    RecoveryCompanion recovery(request, ctx);
    try {
        outcome = SplitFile(request, ctx, &report, request.recovery.Wanted() ? &recovery : nullptr);
    } catch (...) {
        // Whatever escapes the split counts as a cancelled one.
        outcome = kSplitCancelled;
    }
    CommandOutcome result = report.completed ? CommandOutcome::Done : CommandOutcome::Failed;
    switch (outcome) {
        case kSplitCancelled:
            ShowMessage(ctx, CommandMessage::SplitCancelled);
            result = CommandOutcome::Cancelled;
            break;
        case kSplitCannotCreate:
            ShowMessage(ctx, CommandMessage::PortionNotCreated, std::to_string(report.portionNumber));
            result = CommandOutcome::Failed;
            break;
        case kSplitSourceTooSmall:
            ShowMessage(ctx, CommandMessage::SourceSmallerThanPortion);
            result = CommandOutcome::Failed;
            break;
        case kSplitCannotRead:
            ShowMessage(ctx, CommandMessage::SourceUnreadable);
            result = CommandOutcome::Failed;
            break;
        case kSplitChecksumNotWritten:
            ShowMessage(ctx, CommandMessage::ChecksumNotWritten);
            result = CommandOutcome::Failed;
            break;
        case kSplitCompanionFailed:
            recovery.ShowFailure();
            result = CommandOutcome::Failed;
            break;
        default:
            break;
    }
    ctx.tempFile.RemoveLeftover();
    return result;
}

}  // namespace zarnik
