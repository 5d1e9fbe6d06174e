// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "commands/messages.h"
#include "core/engine/engine_context.h"
#include "core/engine/engine_messages.h"
#include "core/engine/host.h"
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

using C = BoxCaption;
using I = BoxIcon;
using K = DialogKind;
using H = HelpTopic;

constexpr MessageLook Box(BoxCaption caption, BoxIcon icon = BoxIcon::None) {
    return {MessageForm::Box, caption, icon, DialogKind::Information, HelpTopic::None, Cue::None};
}
constexpr MessageLook Dialog(DialogKind kind, HelpTopic topic = HelpTopic::None, Cue cue = Cue::None) {
    return {MessageForm::Dialog, BoxCaption::AppTitle, BoxIcon::None, kind, topic, cue};
}

template <typename Id>
using Rows = std::array<MessageLookRow<Id>, static_cast<std::size_t>(Id::Count)>;

inline constexpr Rows<EngineMessage> kEngine = {{
    {EngineMessage::DiskFull, Dialog(K::Information, H::PortionNotWritten)},
    {EngineMessage::PortionNoDataRoom, Box(C::ErrorText)},
    {EngineMessage::PortionNotWritten, Dialog(K::Information, H::PortionNotWritten)},
    {EngineMessage::StubMissing, Box(C::AppTitle)},
    {EngineMessage::NoRoomForStub, Dialog(K::Warning, H::NoRoomForStub)},
    {EngineMessage::SplitNameTaken, Dialog(K::Information, H::FileNotCreated)},
    {EngineMessage::EraseRefused, Dialog(K::Warning, H::SplitDestination)},
    {EngineMessage::NextDisk, Box(C::AppTitle)},
    {EngineMessage::NextPortionNotCreated, Dialog(K::Information, H::FileNotCreated)},
    {EngineMessage::SourceEndedEarly, Dialog(K::Information, H::CancelledOrUnreadable)},
    {EngineMessage::HeaderUnreadable, Dialog(K::Information, H::PortionNotWritten)},
    {EngineMessage::SplitDone, Box(C::AppTitle, I::Information)},
    {EngineMessage::FirstPortionUnreadable, Dialog(K::Information, H::OpeningSplitFile)},
    {EngineMessage::DamagedSelfRebuilder, Dialog(K::Error, H::DamagedSelfRebuilder)},
    {EngineMessage::NotSplitFile, Dialog(K::Information, H::NotSplitFile)},
    {EngineMessage::HeaderDamaged, Dialog(K::Information, H::FileNotCreated)},
    {EngineMessage::HeaderSizeBeyond, Dialog(K::Information, H::FileNotCreated)},
    {EngineMessage::RebuiltNotWritten, Dialog(K::Information, H::RebuiltNotWritten)},
    {EngineMessage::DataDamaged, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::DataDamagedAt, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::PortionEndedEarlyAt, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::PortionUnreadableAt, Dialog(K::Error, H::NextPortionMissing)},
    {EngineMessage::PortionEndMissing, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::PortionGap, Dialog(K::Error, H::NextPortionMissing)},
    {EngineMessage::FirstPortionMissing, Dialog(K::Information, H::OpeningSplitFile)},
    {EngineMessage::SealingNotStarted, Dialog(K::Error)},
    {EngineMessage::SealedPasswordNeeded, Dialog(K::Information, H::OpeningSplitFile)},
    {EngineMessage::SealedWrongPassword, Dialog(K::Error, H::OpeningSplitFile)},
    {EngineMessage::SealedNewerFormat, Dialog(K::Information, H::NotSplitFile)},
    {EngineMessage::SealedCostBeyond, Dialog(K::Error, H::NotSplitFile)},
    {EngineMessage::SealedHeaderDamaged, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::SealedPortionDamagedAt, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::SealedPortionForeignAt, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::SealedPortionMisplacedAt, Dialog(K::Error, H::CancelledOrUnreadable)},
    {EngineMessage::SealedPortionMissingAt, Dialog(K::Error, H::NextPortionMissing)},
}};
inline constexpr Rows<CommandMessage> kCommand = {{
    {CommandMessage::NoSourceSelected, Dialog(K::Information, H::SplitList, Cue::SplitList)},
    {CommandMessage::PortionTooSmall, Box(C::ErrorText)},
    {CommandMessage::ReadOnlyDestination, Dialog(K::Information, H::SplitDestination, Cue::Destination)},
    {CommandMessage::DestinationMissing, Dialog(K::Information, H::SplitDestination, Cue::Destination)},
    {CommandMessage::SourceUnreadable, Dialog(K::Information, H::SplitList, Cue::SplitList)},
    {CommandMessage::SourceSmallerThanPortion, Dialog(K::Information, H::SplitList, Cue::SplitList)},
    {CommandMessage::PortionNotCreated, Dialog(K::Information, H::SplitDestination, Cue::Destination)},
    {CommandMessage::SplitCancelled, Box(C::AppTitle, I::Information)},
    {CommandMessage::NoSetSelectedToRebuild, Dialog(K::Information, H::OpeningSplitFile)},
    {CommandMessage::NoSetSelectedToCompare, Dialog(K::Information, H::OpeningSplitFile)},
    {CommandMessage::OutputNotCreated, Dialog(K::Information, H::FileNotCreated)},
    {CommandMessage::OutputIsPortion, Dialog(K::Information, H::FileNotCreated)},
    {CommandMessage::OutputFolderMissing, Dialog(K::Information, H::FileNotCreated)},
    {CommandMessage::OutputNoRoom, Dialog(K::Information, H::RebuiltNotWritten)},
    {CommandMessage::OutputNotPlaced, Dialog(K::Information, H::RebuiltNotWritten)},
    {CommandMessage::OutputSystemName, Dialog(K::Information, H::FileNotCreated)},
    {CommandMessage::OutputNotRegular, Dialog(K::Information, H::FileNotCreated)},
    {CommandMessage::OutputTaken, Dialog(K::Information, H::RebuiltNotWritten)},
    {CommandMessage::OutputChanged, Dialog(K::Information, H::RebuiltNotWritten)},
    {CommandMessage::RebuildCancelled, Box(C::AppTitle)},
    {CommandMessage::RebuildDone, Box(C::AppTitle, I::Information)},
    {CommandMessage::RebuiltChecksumDiffers, Dialog(K::Error)},
    {CommandMessage::ChecksumFileDamaged, Dialog(K::Error)},
    {CommandMessage::ChecksumOtherSet, Dialog(K::Error)},
    {CommandMessage::ChecksumNotWritten, Dialog(K::Information, H::SplitDestination, Cue::Destination)},
    {CommandMessage::RecoverySourceChanged, Dialog(K::Information, H::RecoveryFiles)},
    {CommandMessage::RecoveryTooManyPortions, Dialog(K::Information, H::RecoveryFiles)},
    {CommandMessage::RecoveryNotWritten, Dialog(K::Information, H::SplitDestination, Cue::Destination)},
    {CommandMessage::RepairNoRecoveryFiles, Dialog(K::Information, H::RecoveryFiles)},
    {CommandMessage::RepairUnusable, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RepairNotEnough, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RepairFailed, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RepairPartlyDone, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RepairCancelled, Box(C::AppTitle)},
    {CommandMessage::RepairNothingToDo, Box(C::AppTitle, I::Information)},
    {CommandMessage::RepairDone, Box(C::AppTitle, I::Information)},
    {CommandMessage::VerifyCancelled, Box(C::AppTitle)},
    {CommandMessage::PartsTooFew, Box(C::ErrorText)},
    {CommandMessage::PartsTooMany, Box(C::ErrorText)},
    {CommandMessage::VerifyWhole, Dialog(K::Information)},
    {CommandMessage::VerifyFaulty, Dialog(K::Error)},
    {CommandMessage::RepairBeforeRebuild, Box(C::AppTitle)},
    {CommandMessage::StrayPortions, Dialog(K::Error, H::NextPortionMissing)},
    {CommandMessage::RepairNothingToRestore, Box(C::AppTitle, I::Information)},
    {CommandMessage::RepairCannotMend, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RepairNotWhole, Dialog(K::Error, H::RecoveryFiles)},
    {CommandMessage::RecoveryNotUsed, Box(C::AppTitle, I::Information)},
    {CommandMessage::SourceMissing, Dialog(K::Information, H::SplitList, Cue::SplitList)},
    {CommandMessage::VerifyTrouble, Dialog(K::Information)},
    {CommandMessage::SealEmptyPassword, Dialog(K::Information)},
    {CommandMessage::SealNoSelfRebuilder, Dialog(K::Information)},
    {CommandMessage::SealNoWindowsRebuilder, Dialog(K::Information)},
    {CommandMessage::SealVerifyNeedsPassword, Dialog(K::Information)},
}};
inline constexpr Rows<WindowMessage> kWindow = {{
    {WindowMessage::NoFileChosen, Box(C::ErrorText)},
    {WindowMessage::FoundFileNotSplit, Box(C::ErrorText)},
    {WindowMessage::NothingFound, Box(C::AppTitle)},
    {WindowMessage::MissingText, Box(C::LangError)},
    {WindowMessage::OfferLinuxRebuilder, Box(C::AppTitle)},
}};
inline constexpr Rows<ChooserMessage> kChooser = {{
    {ChooserMessage::NoFolderSelected, Box(C::Error)},
    {ChooserMessage::NoRoom, Box(C::Error)},
    {ChooserMessage::NoSuchFolder, Box(C::Error)},
    {ChooserMessage::FolderNotMade, Box(C::Error)},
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
