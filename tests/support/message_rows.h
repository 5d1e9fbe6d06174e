// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/message_catalogue.h"
#include "lang/translation_table.h"

namespace zarnik::test {

// What is wrong with a message table, walked up to its last enumerator: a row out of its
// place, a row that names no text (and is not composed by its caller), a text missing from
// `words` in either language. Empty when every row is complete.
template <typename Id>
std::vector<std::string> IncompleteRows(std::span<const std::string_view> words) {
    std::vector<std::string> problems;
    for (const int language : {0, 1}) {
        TranslationTable table(words);
        table.SetActiveLanguage(language);
        table.SetNotFoundHandler([&](const std::string& key, std::string&) {
            problems.push_back("language " + std::to_string(language) + " lacks " + key);
        });
        for (int id = 0; id < static_cast<int>(Id::Count); ++id) {
            const MessageRow<Id>& entry = EntryOf(static_cast<Id>(id));
            if (static_cast<int>(entry.id) != id) {
                problems.push_back("row " + std::to_string(id) + " out of place");
            }
            if (entry.key.empty() != entry.composed) {
                problems.push_back("row " + std::to_string(id) + " names no text");
            }
            for (const std::string_view key : {entry.key, entry.keyAfter}) {
                if (!key.empty()) {
                    table.Translate(key);
                }
            }
        }
    }
    return problems;
}

}  // namespace zarnik::test
