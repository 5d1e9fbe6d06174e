// SPDX-License-Identifier: MIT
#include "core/format/numbers.h"

#include "lang/translation_table.h"

namespace zarnik {

// Groups a text's characters with a separator and takes that separator out again. The overloads
// that accept a TranslationTable look up its "CommaSeparator" text and pass it to the plain ones,
// which keep no state.
std::string FormatThousands(std::string_view text, std::string_view separator) {
    std::string result;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The modulus is 2 where a group of three starts: in "1234567" at i = 1 and 4. A length
        // divisible by three meets it at i = 0 too, where the empty result prevents a leading
        // separator.
        if (!result.empty() && (n - i - 1) % 3 == 2) {
            result.append(separator);
        }
        result.push_back(text[i]);
    }
    return result;
}

std::string FormatThousands(std::string_view text, const TranslationTable& table) {
    return FormatThousands(text, table.Translate("CommaSeparator"));
}

std::string StripSeparators(std::string_view text, std::string_view separator) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // front() on an empty view is undefined, so an empty separator is tested first and leaves
        // the text unchanged.
        if (separator.empty() || c != separator.front()) {
            result.push_back(c);
        }
    }
    return result;
}

std::string StripSeparators(std::string_view text, const TranslationTable& table) {
    return StripSeparators(text, table.Translate("CommaSeparator"));
}

}  // namespace zarnik
