// SPDX-License-Identifier: MIT
#include "commands/messages.h"

#include <array>

namespace zarnik {
namespace {

constexpr std::array<MessageEntry, static_cast<std::size_t>(CommandMessage::Count)> kMessages = {{
    {CommandMessage::NoSourceSelected, "SelFileFirst", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitList, Cue::SplitList},
    {CommandMessage::PortionTooSmall, "BitTooSmall", "BytesText", MessageForm::Box, BoxCaption::ErrorText,
     BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::ReadOnlyDestination, "ROMedia1", "ROMedia2", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitDestination, Cue::Destination},
    {CommandMessage::DestinationMissing, "DestFolderMissing", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitDestination, Cue::Destination},
    {CommandMessage::SourceUnreadable, "UnableOpenRead", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitList, Cue::SplitList},
    {CommandMessage::SourceSmallerThanPortion, "FileSmallerThanPortion", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::SplitList, Cue::SplitList},
    {CommandMessage::PortionNotCreated, "UnableOpenWrite", "UnableOpenWrite2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::SplitDestination,
     Cue::Destination},
    {CommandMessage::SplitCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::NoSetSelectedToRebuild, "SelectFileToRebuild", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::OpeningSplitFile, Cue::None},
    {CommandMessage::NoSetSelectedToCompare, "SelectFileToCompare", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::OpeningSplitFile, Cue::None},
    {CommandMessage::OutputNotCreated, "UnableOpenWrite", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::FileNotCreated, Cue::None},
    {CommandMessage::OutputIsPortion, "OutputIsPortion1", "OutputIsPortion2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::FileNotCreated, Cue::None},
    {CommandMessage::OutputFolderMissing, "DestFolderMissing", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::FileNotCreated, Cue::None},
    {CommandMessage::OutputNoRoom, "OutputNoRoom", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::RebuiltNotWritten, Cue::None},
    {CommandMessage::OutputNotPlaced, "UnableWriteOut", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::RebuiltNotWritten, Cue::None},
    {CommandMessage::OutputSystemName, "OutputSystemName1", "OutputSystemName2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::FileNotCreated, Cue::None},
    {CommandMessage::OutputNotRegular, "OutputNotRegular1", "OutputNotRegular2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::FileNotCreated, Cue::None},
    {CommandMessage::OutputTaken, "OutputTaken1", "OutputTaken2", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::RebuiltNotWritten, Cue::None},
    {CommandMessage::OutputChanged, "OutputChanged1", "OutputChanged2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::RebuiltNotWritten, Cue::None},
    {CommandMessage::RebuildCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::RebuildDone, "RebuildOK", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::RebuiltChecksumDiffers, "ChecksumRebuiltDiffers", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, HelpTopic::None, Cue::None},
    {CommandMessage::ChecksumFileDamaged, "VerifyChecksumFile", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::None, Cue::None},
    {CommandMessage::ChecksumOtherSet, "ChecksumOtherSet", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::None, Cue::None},
    {CommandMessage::ChecksumNotWritten, "ChecksumWriteFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitDestination, Cue::Destination},
    {CommandMessage::RecoverySourceChanged, "RecoverySourceChanged", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RecoveryTooManyPortions, "RecoveryTooManyPortions", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RecoveryNotWritten, "RecoveryWriteFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitDestination, Cue::Destination},
    {CommandMessage::RepairNoRecoveryFiles, "RepairNoRecoveryFiles", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairUnusable, "RecoveryUnusable", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairNotEnough, "RepairNotEnough", "RepairNothingChanged", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairFailed, "RepairFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairPartlyDone, "RepairFailedPart1", "RepairFailedPart2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::RepairNothingToDo, "RepairNothingToDo", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::RepairDone, "RepairDone", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::VerifyCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::PartsTooFew, "PartsTooFew", "", MessageForm::Box, BoxCaption::ErrorText, BoxIcon::None,
     DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::PartsTooMany, "PartsTooMany1", "PartsTooMany2", MessageForm::Box, BoxCaption::ErrorText,
     BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::SplitList},
    {CommandMessage::VerifyWhole, "", "", MessageForm::Dialog, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, HelpTopic::None, Cue::None, Buttons::Ok, true},
    {CommandMessage::VerifyFaulty, "", "", MessageForm::Dialog, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Error, HelpTopic::None, Cue::None, Buttons::Ok, true},
    {CommandMessage::RepairBeforeRebuild, "", "RebuildRepairFirst", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None, Buttons::OkCancel, true},
    {CommandMessage::StrayPortions, "VerifyStray", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::NextPortionMissing, Cue::None},
    {CommandMessage::RepairNothingToRestore, "", "RepairSetWhole", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, HelpTopic::None, Cue::None, Buttons::Ok, true},
    {CommandMessage::RepairCannotMend, "RepairCannotMend", "RepairNothingChanged", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RepairNotWhole, "RepairNotWhole", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, HelpTopic::RecoveryFiles, Cue::None},
    {CommandMessage::RecoveryNotUsed, "", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::Information,
     DialogKind::Information, HelpTopic::None, Cue::None, Buttons::Ok, true},
    {CommandMessage::SourceMissing, "SourceMissing", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::SplitList, Cue::SplitList},
    {CommandMessage::SealEmptyPassword, "SealEmptyPassword", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::SealNoSelfRebuilder, "SealNoSelfRebuilder", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::SealNoWindowsRebuilder, "SealNoWindowsRebuilder", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None},
    {CommandMessage::SealVerifyNeedsPassword, "", "SealVerifyRest", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, HelpTopic::None, Cue::None, Buttons::Ok, true},
}};
static_assert(RowsInOrder(kMessages), "every command message has its row, in the order of the enum");

}  // namespace

const MessageEntry& EntryOf(CommandMessage id) {
    return kMessages.at(static_cast<std::size_t>(id));
}

bool ShowChecksumMessage(EngineContext& ctx, CommandMessage id, std::string_view detail,
                         ChecksumChoice choice) {
    const MessageEntry& entry = EntryOf(id);
    const std::string text = MessageText(ctx, id, detail);
    const int topic = static_cast<int>(entry.helpTopic);
    if (choice == ChecksumChoice::Ask) {
        const Answer answer =
            ctx.host.MessageDialog(text + ctx.Tr("ChecksumGoOnAsk"), entry.kind, Buttons::OkCancel, topic);
        return answer == Answer::Ok;
    }
    ctx.host.MessageDialog(text + ctx.Tr("ChecksumGoOnOption"), entry.kind, Buttons::Ok, topic);
    return false;
}

}  // namespace zarnik
