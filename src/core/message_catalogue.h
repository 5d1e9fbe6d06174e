// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/engine_context.h"
#include "core/host.h"
#include "lang/translation_table.h"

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

enum class MessageForm { Box, Dialog };
// Caption of a plain box: the application title or the text of ErrorText.
// Caption of a plain box: the application title, the text of ErrorText, or the text of Error
// (the destination chooser's own table names its caption so).
enum class BoxCaption { AppTitle, ErrorText, Error };

// One row of a message table: how one message is shown. The text is the text of `key`, then
// the detail the caller supplies (a number, a name), then the text of `keyAfter` when there
// is one. A `composed` row has no key: the detail opens the text, put together by the caller
// from several texts (a verify's verdict). `Id` is the table's enum; the row at index i is the
// message whose value is i.
template <typename Id>
struct MessageRow {
    Id id;
    std::string_view key;
    std::string_view keyAfter;
    MessageForm form;
    BoxCaption caption;   // boxes only
    BoxIcon icon;         // boxes only
    DialogKind kind;      // dialogs only
    HelpTopic helpTopic;  // dialogs only
    Cue cue;              // the control the message is about
    Buttons buttons = Buttons::Ok;
    bool composed = false;
};

// How a message looks, whichever table holds it.
struct MessageLook {
    std::string_view key;
    std::string_view keyAfter;
    MessageForm form;
    BoxCaption caption;
    BoxIcon icon;
    DialogKind kind;
    HelpTopic helpTopic;
    Cue cue;
    Buttons buttons;
};

template <typename Id>
constexpr MessageLook LookOf(const MessageRow<Id>& row) {
    return {row.key,  row.keyAfter,  row.form, row.caption, row.icon,
            row.kind, row.helpTopic, row.cue,  row.buttons};
}

// True when every row of `rows` sits at the index of its own message and names a text (or is
// composed by its caller and names none): with
// the table's size fixed by the enum's Count, a row left out or out of place fails to compile.
template <typename Id, std::size_t N>
constexpr bool RowsInOrder(const std::array<MessageRow<Id>, N>& rows) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].id != static_cast<Id>(i) || rows[i].key.empty() != rows[i].composed) {
            return false;
        }
    }
    return true;
}

// The text of a message in the table's active language.
std::string ComposeMessage(const TranslationTable& text, const MessageLook& look, std::string_view detail);
// Shows a message through `host`, pointing at its control while it is shown.
Answer PresentMessage(Host& host, const TranslationTable& text, const MessageLook& look,
                      std::string_view detail);

// The same for message `id` of either table (the engines' or the commands'), found by the
// table's EntryOf.
template <typename Id>
requires std::is_enum_v<Id> std::string MessageText(const EngineContext& ctx, Id id,
                                                    std::string_view detail = {}) {
    return ComposeMessage(ctx.text, LookOf(EntryOf(id)), detail);
}
template <typename Id>
requires std::is_enum_v<Id> Answer ShowMessage(Host& host, const TranslationTable& text, Id id,
                                               std::string_view detail = {}) {
    return PresentMessage(host, text, LookOf(EntryOf(id)), detail);
}
template <typename Id>
requires std::is_enum_v<Id> Answer ShowMessage(EngineContext& ctx, Id id, std::string_view detail = {}) {
    return ShowMessage(ctx.host, ctx.text, id, detail);
}

}  // namespace zarnik
