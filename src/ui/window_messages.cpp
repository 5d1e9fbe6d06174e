// SPDX-License-Identifier: MIT
#include "ui/window_messages.h"

namespace zarnik {
namespace {

using K = MessageKind;

// The array takes its length from Count, so Count must stay last in the enum; a forgotten row
// would not fail here but leave a default-filled one at the end.
constexpr std::array<MessageRow<WindowMessage>, static_cast<std::size_t>(WindowMessage::Count)>
    kWindowMessages = {{
        {WindowMessage::NoFileChosen, "SelAFile", "", K::Trouble},
        {WindowMessage::FoundFileNotSplit, "UnableRebuild", "", K::Trouble},
        {WindowMessage::NothingFound, "NoFilesFound", "", K::Trouble},
        {WindowMessage::MissingText, "", "", K::Trouble, Buttons::Ok, true},
        {WindowMessage::OfferLinuxRebuilder, "SealOfferLinuxRebuilder", "", K::Trouble, Buttons::OkCancel},
    }};
static_assert(RowsInOrder(kWindowMessages), "every window message has its row, in the order of the enum");

}  // namespace

const MessageRow<WindowMessage>& EntryOf(WindowMessage id) {
    // The enum value is the index, so FoundFileNotSplit, 1, gives the second row; Count has no row
    // and makes at() throw std::out_of_range.
    return kWindowMessages.at(static_cast<std::size_t>(id));
}

}  // namespace zarnik
