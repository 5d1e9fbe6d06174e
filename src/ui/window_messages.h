// SPDX-License-Identifier: MIT
#pragma once

#include "core/message_catalogue.h"

namespace zarnik {

// Every message the windows show themselves, in the main table's texts: refusals of a choice
// made in a window before any command runs. (The destination chooser, with its own table,
// has its own: ChooserMessage.)
enum class WindowMessage {
    NoFileChosen,       // the search results' OK with no file selected
    FoundFileNotSplit,  // error 18: the chosen file is no first portion
    NothingFound,       // error 12: the drive search found no split file
    Count               // not a message: the number of messages above
};

// The row of a message; ShowMessage (core/message_catalogue.h) takes the id.
const MessageRow<WindowMessage>& EntryOf(WindowMessage id);

}  // namespace zarnik
