// SPDX-License-Identifier: MIT
#include "commands/messages.h"

#include <array>

namespace zarnik {
namespace {

// Holds the wording and kind of every CommandMessage in one constant table and hands the rows out
// by id. A row is found by its position, so the table has to keep the enum's order, and that is
// checked when the program is built. A row names the text before the detail and the text after it:
// PartsTooMany shows PartsTooMany1, the count, then PartsTooMany2. Rows with two empty keys, such
// as VerifyWhole, leave the wording to the detail the caller passes. ShowChecksumMessage starts
// from the same rows, adds the way past a checksum file and returns whether the command goes on.
constexpr std::array<MessageEntry, static_cast<std::size_t>(CommandMessage::Count)> kMessages = {{
    {CommandMessage::NoSourceSelected, "SelFileFirst", "", MessageKind::Trouble},
    {CommandMessage::PortionTooSmall, "BitTooSmall", "BytesText", MessageKind::Trouble},
    {CommandMessage::ReadOnlyDestination, "ROMedia1", "ROMedia2", MessageKind::Trouble},
    {CommandMessage::DestinationMissing, "DestFolderMissing", "", MessageKind::Trouble},
    {CommandMessage::SourceUnreadable, "UnableOpenRead", "", MessageKind::Trouble},
    {CommandMessage::SourceSmallerThanPortion, "FileSmallerThanPortion", "", MessageKind::Trouble},
    {CommandMessage::PortionNotCreated, "UnableOpenWrite", "UnableOpenWrite2", MessageKind::Trouble},
    {CommandMessage::SplitCancelled, "Cancelled", "", MessageKind::Trouble},
    {CommandMessage::NoSetSelectedToRebuild, "SelectFileToRebuild", "", MessageKind::Trouble},
    {CommandMessage::NoSetSelectedToCompare, "SelectFileToCompare", "", MessageKind::Trouble},
    {CommandMessage::OutputNotCreated, "UnableOpenWrite", "", MessageKind::Trouble},
    {CommandMessage::OutputIsPortion, "OutputIsPortion1", "OutputIsPortion2", MessageKind::Trouble},
    {CommandMessage::OutputFolderMissing, "DestFolderMissing", "", MessageKind::Trouble},
    {CommandMessage::OutputNoRoom, "OutputNoRoom", "", MessageKind::Trouble},
    {CommandMessage::OutputNotPlaced, "UnableWriteOut", "", MessageKind::Trouble},
    {CommandMessage::OutputSystemName, "OutputSystemName1", "OutputSystemName2", MessageKind::Trouble},
    {CommandMessage::OutputNotRegular, "OutputNotRegular1", "OutputNotRegular2", MessageKind::Trouble},
    {CommandMessage::OutputTaken, "OutputTaken1", "OutputTaken2", MessageKind::Trouble},
    {CommandMessage::OutputChanged, "OutputChanged1", "OutputChanged2", MessageKind::Trouble},
    {CommandMessage::RebuildCancelled, "Cancelled", "", MessageKind::Trouble},
    {CommandMessage::RebuildDone, "RebuildOK", "", MessageKind::Success},
    {CommandMessage::RebuiltChecksumDiffers, "ChecksumRebuiltDiffers", "", MessageKind::Damage},
    {CommandMessage::ChecksumFileDamaged, "VerifyChecksumFile", "", MessageKind::Damage},
    {CommandMessage::ChecksumOtherSet, "ChecksumOtherSet", "", MessageKind::Damage},
    {CommandMessage::ChecksumNotWritten, "ChecksumWriteFailed", "", MessageKind::Trouble},
    {CommandMessage::RecoverySourceChanged, "RecoverySourceChanged", "", MessageKind::Trouble},
    {CommandMessage::RecoveryTooManyPortions, "RecoveryTooManyPortions", "", MessageKind::Trouble},
    {CommandMessage::RecoveryNotWritten, "RecoveryWriteFailed", "", MessageKind::Trouble},
    {CommandMessage::RepairNoRecoveryFiles, "RepairNoRecoveryFiles", "", MessageKind::Trouble},
    {CommandMessage::RepairUnusable, "RecoveryUnusable", "", MessageKind::Damage},
    {CommandMessage::RepairNotEnough, "RepairNotEnough", "RepairNothingChanged", MessageKind::Damage},
    {CommandMessage::RepairFailed, "RepairFailed", "", MessageKind::Damage},
    {CommandMessage::RepairPartlyDone, "RepairFailedPart1", "RepairFailedPart2", MessageKind::Damage},
    {CommandMessage::RepairCancelled, "Cancelled", "", MessageKind::Trouble},
    {CommandMessage::RepairNothingToDo, "RepairNothingToDo", "", MessageKind::Success},
    {CommandMessage::RepairDone, "RepairDone", "", MessageKind::Success},
    {CommandMessage::VerifyCancelled, "Cancelled", "", MessageKind::Trouble},
    {CommandMessage::PartsTooFew, "PartsTooFew", "", MessageKind::Trouble},
    {CommandMessage::PartsTooMany, "PartsTooMany1", "PartsTooMany2", MessageKind::Trouble},
    {CommandMessage::VerifyWhole, "", "", MessageKind::Trouble, Buttons::Ok, true},
    {CommandMessage::VerifyFaulty, "", "", MessageKind::Damage, Buttons::Ok, true},
    {CommandMessage::RepairBeforeRebuild, "", "RebuildRepairFirst", MessageKind::Trouble, Buttons::OkCancel,
     true},
    {CommandMessage::StrayPortions, "VerifyStray", "", MessageKind::Damage},
    {CommandMessage::RepairNothingToRestore, "", "RepairSetWhole", MessageKind::Success, Buttons::Ok, true},
    {CommandMessage::RepairCannotMend, "RepairCannotMend", "RepairNothingChanged", MessageKind::Damage},
    {CommandMessage::RepairNotWhole, "RepairNotWhole", "", MessageKind::Damage},
    {CommandMessage::RecoveryNotUsed, "", "", MessageKind::Trouble, Buttons::Ok, true},
    {CommandMessage::SourceMissing, "SourceMissing", "", MessageKind::Trouble},
    {CommandMessage::VerifyTrouble, "", "", MessageKind::Trouble, Buttons::Ok, true},
    {CommandMessage::SealEmptyPassword, "SealEmptyPassword", "", MessageKind::Trouble},
    {CommandMessage::SealNoSelfRebuilder, "SealNoSelfRebuilder", "", MessageKind::Trouble},
    {CommandMessage::SealNoWindowsRebuilder, "SealNoWindowsRebuilder", "", MessageKind::Trouble},
    {CommandMessage::SealVerifyNeedsPassword, "", "SealVerifyRest", MessageKind::Trouble, Buttons::Ok, true},
}};
// EntryOf relies on position alone, so a row moved without the same change in the enum would show
// another message's text. The array takes its length from Count, so a forgotten row gives no
// length error but leaves an empty row at the end; this check turns that into a failed build.
static_assert(RowsInOrder(kMessages), "every command message has its row, in the order of the enum");

}  // namespace

// The enum value is the index, with no search: NoSourceSelected is 0 and gives the first row,
// PortionTooSmall is 1 and gives the second. The reference points into the constant table, so it
// stays valid for the whole run.
const MessageEntry& EntryOf(CommandMessage id) {
    // Count is a value of the enum but has no row; at() throws std::out_of_range for it and does
    // not read past the end.
    return kMessages.at(static_cast<std::size_t>(id));
}

// The choice decides the ending, the buttons and the result. Whatever is not Ask takes the
// refusing path, so Ignore passed here would also show the message and return false.
bool ShowChecksumMessage(EngineContext& ctx, CommandMessage id, std::string_view detail,
                         ChecksumChoice choice) {
    Message message = MessageOf(ctx.text, id, detail);
    if (choice == ChecksumChoice::Ask) {
        message.text += ctx.Tr("ChecksumGoOnAsk");
        // The checksum rows name no buttons of their own, so the question sets the pair itself; it
        // needs a Cancel to be answered with no.
        message.buttons = Buttons::OkCancel;
        // Only Ok goes on; every other answer stops the command.
        return ctx.host.Tell(message) == Answer::Ok;
    }
    message.text += ctx.Tr("ChecksumGoOnOption");
    // The answer is dropped because this form offers no choice: the result is false whatever comes
    // back.
    ctx.host.Tell(message);
    return false;
}

}  // namespace zarnik
