// SPDX-License-Identifier: MIT
#include "commands/messages.h"

#include <array>

namespace zarnik {
namespace {

// Help topics: 36 the Split page's list, 39 the destination options, 40 writing an output,
// 42 the temporary folder, 43 the Build and Compare lists, 44 writing a rebuilt file.
constexpr std::array<MessageEntry, 35> kMessages = {{
    {CommandMessage::NoSourceSelected, "SelFileFirst", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 36, Cue::SplitList},
    {CommandMessage::PortionTooSmall, "BitTooSmall", "BytesText", MessageForm::Box, BoxCaption::ErrorText,
     BoxIcon::None, DialogKind::Information, 0, Cue::None},
    {CommandMessage::ReadOnlyDestination, "ROMedia1", "ROMedia2", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::DestinationMissing, "DestFolderMissing", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::SourceUnreadable, "UnableOpenRead", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 36, Cue::SplitList},
    {CommandMessage::SourceSmallerThanPortion, "FileSmallerThanPortion", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 36, Cue::SplitList},
    {CommandMessage::PortionNotCreated, "UnableOpenWrite", "UnableOpenWrite2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::SplitCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, 0, Cue::None},
    {CommandMessage::NoSetSelectedToRebuild, "SelectFileToRebuild", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 43, Cue::None},
    {CommandMessage::NoSetSelectedToCompare, "SelectFileToCompare", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 43, Cue::None},
    {CommandMessage::OutputNotCreated, "UnableOpenWrite", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 40, Cue::None},
    {CommandMessage::OutputFolderMissing, "DestFolderMissing", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 40, Cue::None},
    {CommandMessage::OutputNoRoom, "OutputNoRoom", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 44, Cue::None},
    {CommandMessage::OutputNotPlaced, "UnableWriteOut", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 44, Cue::None},
    {CommandMessage::OutputSystemName, "OutputSystemName1", "OutputSystemName2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 40, Cue::None},
    {CommandMessage::OutputNotRegular, "OutputNotRegular1", "OutputNotRegular2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 40, Cue::None},
    {CommandMessage::OutputTaken, "OutputTaken1", "OutputTaken2", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 44, Cue::None},
    {CommandMessage::OutputChanged, "OutputChanged1", "OutputChanged2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 44, Cue::None},
    {CommandMessage::TempFolderNotWritable, "TempFolderNoWrite1", "TempFolderNoWrite2", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 42, Cue::None},
    {CommandMessage::RebuildCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, 0, Cue::None},
    {CommandMessage::RebuildDone, "RebuildOK", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, 0, Cue::None},
    {CommandMessage::RebuiltChecksumDiffers, "ChecksumRebuiltDiffers", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, 0, Cue::None},
    {CommandMessage::ChecksumFileDamaged, "VerifyChecksumFile", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, 0, Cue::None},
    {CommandMessage::ChecksumOtherSet, "ChecksumOtherSet", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, 0, Cue::None},
    {CommandMessage::ChecksumNotWritten, "ChecksumWriteFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::RecoveryNeedsOneFolder, "RecoveryNeedsOneFolder", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::RecoveryTooManyPortions, "RecoveryTooManyPortions", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 270, Cue::None},
    {CommandMessage::RecoveryNotWritten, "RecoveryWriteFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Information, 39, Cue::Destination},
    {CommandMessage::RepairNoRecoveryFiles, "RepairNoRecoveryFiles", "", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Information, 270, Cue::None},
    {CommandMessage::RepairUnusable, "RecoveryUnusable", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, 270, Cue::None},
    {CommandMessage::RepairNotEnough, "RepairNotEnough", "RepairNothingChanged", MessageForm::Dialog,
     BoxCaption::AppTitle, BoxIcon::None, DialogKind::Error, 270, Cue::None},
    {CommandMessage::RepairFailed, "RepairFailed", "", MessageForm::Dialog, BoxCaption::AppTitle,
     BoxIcon::None, DialogKind::Error, 270, Cue::None},
    {CommandMessage::RepairCancelled, "Cancelled", "", MessageForm::Box, BoxCaption::AppTitle, BoxIcon::None,
     DialogKind::Information, 0, Cue::None},
    {CommandMessage::RepairNothingToDo, "RepairNothingToDo", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, 0, Cue::None},
    {CommandMessage::RepairDone, "RepairDone", "", MessageForm::Box, BoxCaption::AppTitle,
     BoxIcon::Information, DialogKind::Information, 0, Cue::None},
}};

}  // namespace

const MessageEntry& EntryOf(CommandMessage id) {
    for (const MessageEntry& entry : kMessages) {
        if (entry.id == id) {
            return entry;
        }
    }
    return kMessages.front();
}

std::string MessageText(const EngineContext& ctx, CommandMessage id, std::string_view detail) {
    const MessageEntry& entry = EntryOf(id);
    std::string text = ctx.Tr(entry.key);
    text += detail;
    if (!entry.keyAfter.empty()) {
        text += ctx.Tr(entry.keyAfter);
    }
    return text;
}

Answer ShowMessage(EngineContext& ctx, CommandMessage id, std::string_view detail) {
    const MessageEntry& entry = EntryOf(id);
    const std::string text = MessageText(ctx, id, detail);
    if (entry.form == MessageForm::Box) {
        const std::string caption = entry.caption == BoxCaption::ErrorText ? ctx.Tr("ErrorText") : kAppTitle;
        return ctx.host.MessageBox(text, caption, Buttons::Ok, entry.icon);
    }
    if (entry.cue != Cue::None) {
        ctx.host.ShowCue(entry.cue);
    }
    const Answer answer = ctx.host.MessageDialog(text, entry.kind, Buttons::Ok, entry.helpTopic);
    if (entry.cue != Cue::None) {
        ctx.host.ShowCue(Cue::None);
    }
    return answer;
}

bool ShowChecksumWayOn(EngineContext& ctx, const std::string& text, DialogKind kind, int helpTopic,
                       ChecksumChoice choice) {
    if (choice == ChecksumChoice::Ask) {
        const Answer answer =
            ctx.host.MessageDialog(text + ctx.Tr("ChecksumGoOnAsk"), kind, Buttons::OkCancel, helpTopic);
        return answer == Answer::Ok;
    }
    ctx.host.MessageDialog(text + ctx.Tr("ChecksumGoOnOption"), kind, Buttons::Ok, helpTopic);
    return false;
}

bool ShowChecksumMessage(EngineContext& ctx, CommandMessage id, std::string_view detail,
                         ChecksumChoice choice) {
    const MessageEntry& entry = EntryOf(id);
    return ShowChecksumWayOn(ctx, MessageText(ctx, id, detail), entry.kind, entry.helpTopic, choice);
}

}  // namespace zarnik
