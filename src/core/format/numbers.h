// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace zarnik {

class TranslationTable;

// Groups the characters of `text` in threes from the right with `separator` between the
// groups. It counts characters, not digits: a leading minus sign is one of them.
std::string FormatThousands(std::string_view text, std::string_view separator);
// The same with the active language's separator (the text of "CommaSeparator").
std::string FormatThousands(std::string_view text, const TranslationTable& table);

// The text without any occurrence of the separator's first character.
std::string StripSeparators(std::string_view text, std::string_view separator);
std::string StripSeparators(std::string_view text, const TranslationTable& table);

}  // namespace zarnik
