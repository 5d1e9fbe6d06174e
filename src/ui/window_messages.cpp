// SPDX-License-Identifier: MIT
#include "ui/window_messages.h"

namespace zarnik {
namespace {

using F = MessageForm;
using C = BoxCaption;
using I = BoxIcon;
using K = DialogKind;
using H = HelpTopic;

// Keeps the text key, caption and box form of each window message in a compile-time table. EntryOf
// uses the enum value as the index, so a new message needs its row at the matching position.
constexpr std::array<MessageRow<WindowMessage>, static_cast<std::size_t>(WindowMessage::Count)>
    kWindowMessages = {{
        {WindowMessage::NoFileChosen, "SelAFile", "", F::Box, C::ErrorText, I::None, K::Information, H::None,
         Cue::None},
        {WindowMessage::FoundFileNotSplit, "UnableRebuild", "", F::Box, C::ErrorText, I::None, K::Information,
         H::None, Cue::None},
        {WindowMessage::NothingFound, "NoFilesFound", "", F::Box, C::AppTitle, I::None, K::Information,
         H::None, Cue::None},
    }};
static_assert(RowsInOrder(kWindowMessages), "every window message has its row, in the order of the enum");

}  // namespace

const MessageRow<WindowMessage>& EntryOf(WindowMessage id) {
    // Count or a larger value makes at() throw std::out_of_range instead of reading past the
    // table.
    return kWindowMessages.at(static_cast<std::size_t>(id));
}

}  // namespace zarnik
