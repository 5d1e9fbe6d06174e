// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/message_catalogue.h"

namespace zarnik {

// Every message the windows show themselves, in the main table's texts: refusals of a choice
// made in a window before any command runs. (The destination chooser, with its own table,
// has its own: ChooserMessage.)
enum class WindowMessage {
    NoFileChosen,         // the search results' OK with no file selected
    FoundFileNotSplit,    // error 18: the chosen file is no first portion
    NothingFound,         // error 12: the drive search found no split file
    MissingText,          // a text the table lacks (composed: its key)
    OfferLinuxRebuilder,  // a password-protected split with a Windows self-rebuilder: the Linux one instead?
    Count                 // not a message: the number of messages above
};

// The row of a message; ShowMessage (core/message_catalogue.h) takes the id.
const MessageRow<WindowMessage>& EntryOf(WindowMessage id);
constexpr MessageSource SourceOf(WindowMessage) {
    return MessageSource::Window;
}

// Every message the destination chooser shows, in the chooser's own table's texts.
enum class ChooserMessage {
    NoFolderSelected,  // OK or New Folder with no folder selected
    NoRoom,            // the selected folder's drive cannot hold the file
    NoSuchFolder,      // the folder typed in the path field does not exist
    FolderNotMade,     // the new folder could not be made
    Count              // not a message: the number of messages above
};

const MessageRow<ChooserMessage>& EntryOf(ChooserMessage id);
constexpr MessageSource SourceOf(ChooserMessage) {
    return MessageSource::Chooser;
}

}  // namespace zarnik
