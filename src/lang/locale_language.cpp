// SPDX-License-Identifier: MIT
#include "lang/locale_language.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace zarnik {

int LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // An empty value is skipped like an unset one: "", "de_DE", "fr_FR" gives 0, because
        // "de_DE" decides and the last is never looked at.
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("fr") ? 1 : 0;
        }
    }
    return 0;
}

int LocaleLanguage() {
    return LocaleLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace zarnik
