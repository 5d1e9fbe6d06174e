// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/engine/engine_context.h"
#include "core/engine/host.h"
#include "lang/translation_table.h"

namespace zarnik {

// One row of a message table: what one message says. The text is the text of `key`, then the
// detail the caller supplies (a number, a name), then the text of `keyAfter` when there is one.
// A `composed` row has no key: the detail opens the text, put together by the caller from
// several texts (a verify's verdict). `Id` is the table's enum; the row at index i is the
// message whose value is i. How a message looks (box or dialog, caption, icon, help topic, the
// control it points at) is the window's to say (ui/message_looks.h).
template <typename Id>
struct MessageRow {
    Id id;
    std::string_view key;
    std::string_view keyAfter;
    MessageKind kind;
    Buttons buttons = Buttons::Ok;
    bool composed = false;
};

// True when every row of `rows` sits at the index of its own message and names a text (or is
// composed by its caller and names none): with the table's size fixed by the enum's Count, a
// row left out or out of place fails to compile.
template <typename Id, std::size_t N>
constexpr bool RowsInOrder(const std::array<MessageRow<Id>, N>& rows) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].id != static_cast<Id>(i) || rows[i].key.empty() != rows[i].composed) {
            return false;
        }
    }
    return true;
}

// The text of `key`, `detail` and `keyAfter`, in the table's active language.
std::string ComposeMessage(const TranslationTable& text, std::string_view key, std::string_view keyAfter,
                           std::string_view detail);

// Message `id` of any table (the engines', the commands', the windows'), found by the table's
// EntryOf and SourceOf, with its text in `text`'s active language.
template <typename Id>
requires std::is_enum_v<Id> Message MessageOf(const TranslationTable& text, Id id,
                                              std::string_view detail = {}) {
    const MessageRow<Id>& row = EntryOf(id);
    return {{SourceOf(id), static_cast<int>(id)},
            ComposeMessage(text, row.key, row.keyAfter, detail),
            row.kind,
            row.buttons,
            &text};
}
template <typename Id>
requires std::is_enum_v<Id> std::string MessageText(const EngineContext& ctx, Id id,
                                                    std::string_view detail = {}) {
    return MessageOf(ctx.text, id, detail).text;
}
template <typename Id>
requires std::is_enum_v<Id> Answer ShowMessage(Host& host, const TranslationTable& text, Id id,
                                               std::string_view detail = {}) {
    return host.Tell(MessageOf(text, id, detail));
}
template <typename Id>
requires std::is_enum_v<Id> Answer ShowMessage(EngineContext& ctx, Id id, std::string_view detail = {}) {
    return ShowMessage(ctx.host, ctx.text, id, detail);
}

}  // namespace zarnik
