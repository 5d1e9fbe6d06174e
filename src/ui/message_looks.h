// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "commands/messages.h"
#include "core/engine_context.h"
#include "core/engine_messages.h"
#include "core/host.h"
#include "lang/translation_table.h"
#include "ui/window_messages.h"

namespace zarnik {

// The pages of the help file that a typed dialog's Help button opens (the anchors
// "topic-N" of both help files); None opens no page.
enum class HelpTopic : int {
    None = 0,
    SplitList = 36,              // the file to split
    SplitDestination = 39,       // the destination of a split
    FileNotCreated = 40,         // a file cannot be created, or a portion ends too early
    CancelledOrUnreadable = 41,  // an operation cancelled, or a file that cannot be read
    PortionNotWritten = 42,      // a portion (or the temporary folder) cannot be written
    OpeningSplitFile = 43,       // choosing and opening a split file
    RebuiltNotWritten = 44,      // the rebuilt file cannot be written
    NextPortionMissing = 45,     // the next portion cannot be found
    NotSplitFile = 99,           // a file that is no first portion
    NoRoomForStub = 250,         // no room for the self-rebuilder
    DamagedSelfRebuilder = 260,  // a self-rebuilding first portion whose program is damaged
    RecoveryFiles = 270,         // recovery files and Repair
};

// A plain message box (caption, text, buttons, icon) or a typed dialog (its kind's caption and
// icon, a Help button where it has a topic).
enum class MessageForm { Box, Dialog };
// Caption of a plain box: the application title, the text of ErrorText, the text of Error (the
// destination chooser's own table names its caption so), or "LangError" for a missing text.
enum class BoxCaption { AppTitle, ErrorText, Error, LangError };
// Icon of a plain message box.
enum class BoxIcon { None, Information };
// Kind of a typed message dialog; its caption is the toolkit's caption for the kind.
enum class DialogKind { Information, Warning, Error };
// The control a dialog is about: the window points at it (its flashing cue, on its page)
// while the dialog is shown.
enum class Cue { None, SplitList, Destination };

// How the windows show one message.
struct MessageLook {
    MessageForm form;
    BoxCaption caption;   // boxes only
    BoxIcon icon;         // boxes only
    DialogKind kind;      // dialogs only
    HelpTopic helpTopic;  // dialogs only
    Cue cue;              // dialogs only
};

template <typename Id>
struct MessageLookRow {
    Id id;
    MessageLook look;
};

// True when every row sits at the index of its own message: with the table's size fixed by the
// enum's Count, a message without its look fails to compile.
template <typename Id, std::size_t N>
constexpr bool LooksInOrder(const std::array<MessageLookRow<Id>, N>& rows) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].id != static_cast<Id>(i)) {
            return false;
        }
    }
    return true;
}

namespace looks {

using F = MessageForm;
using C = BoxCaption;
using I = BoxIcon;
using K = DialogKind;
using H = HelpTopic;
template <typename Id>
using Rows = std::array<MessageLookRow<Id>, static_cast<std::size_t>(Id::Count)>;

inline constexpr Rows<EngineMessage> kEngine = {{
    {EngineMessage::DiskFull,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::PortionNotWritten, Cue::None}},
    {EngineMessage::PortionNoDataRoom, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::None}},
    {EngineMessage::PortionNotWritten,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::PortionNotWritten, Cue::None}},
    {EngineMessage::StubMissing, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {EngineMessage::NoRoomForStub,
     {F::Dialog, C::AppTitle, I::None, K::Warning, H::NoRoomForStub, Cue::None}},
    {EngineMessage::SplitNameTaken,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {EngineMessage::EraseRefused,
     {F::Dialog, C::AppTitle, I::None, K::Warning, H::SplitDestination, Cue::None}},
    {EngineMessage::NextDisk, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {EngineMessage::NextPortionNotCreated,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {EngineMessage::SourceEndedEarly,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::CancelledOrUnreadable, Cue::None}},
    {EngineMessage::HeaderUnreadable,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::PortionNotWritten, Cue::None}},
    {EngineMessage::SplitDone, {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {EngineMessage::FirstPortionUnreadable,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::OpeningSplitFile, Cue::None}},
    {EngineMessage::DamagedSelfRebuilder,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::DamagedSelfRebuilder, Cue::None}},
    {EngineMessage::NotSplitFile,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::NotSplitFile, Cue::None}},
    {EngineMessage::HeaderDamaged,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {EngineMessage::HeaderSizeBeyond,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {EngineMessage::RebuiltNotWritten,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RebuiltNotWritten, Cue::None}},
    {EngineMessage::DataDamaged,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable, Cue::None}},
    {EngineMessage::DataDamagedAt,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable, Cue::None}},
    {EngineMessage::PortionEndedEarlyAt,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable, Cue::None}},
    {EngineMessage::PortionUnreadableAt,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::NextPortionMissing, Cue::None}},
    {EngineMessage::PortionEndMissing,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::CancelledOrUnreadable, Cue::None}},
    {EngineMessage::PortionGap,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::NextPortionMissing, Cue::None}},
    {EngineMessage::FirstPortionMissing,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::OpeningSplitFile, Cue::None}},
}};
inline constexpr Rows<CommandMessage> kCommand = {{
    {CommandMessage::NoSourceSelected,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitList, Cue::SplitList}},
    {CommandMessage::PortionTooSmall, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::ReadOnlyDestination,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitDestination, Cue::Destination}},
    {CommandMessage::DestinationMissing,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitDestination, Cue::Destination}},
    {CommandMessage::SourceUnreadable,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitList, Cue::SplitList}},
    {CommandMessage::SourceSmallerThanPortion,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitList, Cue::SplitList}},
    {CommandMessage::PortionNotCreated,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitDestination, Cue::Destination}},
    {CommandMessage::SplitCancelled,
     {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::NoSetSelectedToRebuild,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::OpeningSplitFile, Cue::None}},
    {CommandMessage::NoSetSelectedToCompare,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::OpeningSplitFile, Cue::None}},
    {CommandMessage::OutputNotCreated,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {CommandMessage::OutputIsPortion,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {CommandMessage::OutputFolderMissing,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {CommandMessage::OutputNoRoom,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RebuiltNotWritten, Cue::None}},
    {CommandMessage::OutputNotPlaced,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RebuiltNotWritten, Cue::None}},
    {CommandMessage::OutputSystemName,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {CommandMessage::OutputNotRegular,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::FileNotCreated, Cue::None}},
    {CommandMessage::OutputTaken,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RebuiltNotWritten, Cue::None}},
    {CommandMessage::OutputChanged,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RebuiltNotWritten, Cue::None}},
    {CommandMessage::RebuildCancelled, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::RebuildDone, {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::RebuiltChecksumDiffers, {F::Dialog, C::AppTitle, I::None, K::Error, H::None, Cue::None}},
    {CommandMessage::ChecksumFileDamaged, {F::Dialog, C::AppTitle, I::None, K::Error, H::None, Cue::None}},
    {CommandMessage::ChecksumOtherSet, {F::Dialog, C::AppTitle, I::None, K::Error, H::None, Cue::None}},
    {CommandMessage::ChecksumNotWritten,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitDestination, Cue::Destination}},
    {CommandMessage::RecoverySourceChanged,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RecoveryTooManyPortions,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RecoveryNotWritten,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitDestination, Cue::Destination}},
    {CommandMessage::RepairNoRecoveryFiles,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairUnusable,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairNotEnough,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairFailed, {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairPartlyDone,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairCancelled, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::RepairNothingToDo,
     {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::RepairDone, {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::VerifyCancelled, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::PartsTooFew, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::PartsTooMany, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::SplitList}},
    {CommandMessage::VerifyWhole, {F::Dialog, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::VerifyFaulty, {F::Dialog, C::AppTitle, I::None, K::Error, H::None, Cue::None}},
    {CommandMessage::RepairBeforeRebuild, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {CommandMessage::StrayPortions,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::NextPortionMissing, Cue::None}},
    {CommandMessage::RepairNothingToRestore,
     {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::RepairCannotMend,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RepairNotWhole,
     {F::Dialog, C::AppTitle, I::None, K::Error, H::RecoveryFiles, Cue::None}},
    {CommandMessage::RecoveryNotUsed,
     {F::Box, C::AppTitle, I::Information, K::Information, H::None, Cue::None}},
    {CommandMessage::SourceMissing,
     {F::Dialog, C::AppTitle, I::None, K::Information, H::SplitList, Cue::SplitList}},
    {CommandMessage::VerifyTrouble, {F::Dialog, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
}};
inline constexpr Rows<WindowMessage> kWindow = {{
    {WindowMessage::NoFileChosen, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::None}},
    {WindowMessage::FoundFileNotSplit, {F::Box, C::ErrorText, I::None, K::Information, H::None, Cue::None}},
    {WindowMessage::NothingFound, {F::Box, C::AppTitle, I::None, K::Information, H::None, Cue::None}},
    {WindowMessage::MissingText, {F::Box, C::LangError, I::None, K::Information, H::None, Cue::None}},
}};
inline constexpr Rows<ChooserMessage> kChooser = {{
    {ChooserMessage::NoFolderSelected, {F::Box, C::Error, I::None, K::Information, H::None, Cue::None}},
    {ChooserMessage::NoRoom, {F::Box, C::Error, I::None, K::Information, H::None, Cue::None}},
    {ChooserMessage::NoSuchFolder, {F::Box, C::Error, I::None, K::Information, H::None, Cue::None}},
    {ChooserMessage::FolderNotMade, {F::Box, C::Error, I::None, K::Information, H::None, Cue::None}},
}};
static_assert(LooksInOrder(kEngine) && LooksInOrder(kCommand) && LooksInOrder(kWindow) &&
                  LooksInOrder(kChooser),
              "every message has its look, in the order of its enum");

}  // namespace looks

// How the windows show message `id`.
inline const MessageLook& LookOf(MessageId id) {
    const auto index = static_cast<std::size_t>(id.index);
    switch (id.source) {
        case MessageSource::Engine:
            return looks::kEngine.at(index).look;
        case MessageSource::Command:
            return looks::kCommand.at(index).look;
        case MessageSource::Window:
            return looks::kWindow.at(index).look;
        case MessageSource::Chooser:
            break;
    }
    return looks::kChooser.at(index).look;
}

// The caption of a plain box, in the language of `texts` (the table the message comes from):
// the main table calls the error caption ErrorText, the destination chooser's own table Error.
inline std::string CaptionText(BoxCaption caption, const TranslationTable* texts) {
    std::string_view key;
    switch (caption) {
        case BoxCaption::AppTitle:
            return kAppTitle;
        case BoxCaption::LangError:
            return "LangError";
        case BoxCaption::ErrorText:
            key = "ErrorText";
            break;
        case BoxCaption::Error:
            key = "Error";
            break;
    }
    return texts != nullptr ? texts->Translate(key) : std::string(key);
}

}  // namespace zarnik
