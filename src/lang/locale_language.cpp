// SPDX-License-Identifier: MIT
#include "lang/locale_language.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace zarnik {
namespace {

// The language of one locale or LANGUAGE entry, when it is one of ours.
std::optional<int> OurLanguage(std::string_view value) {
    if (value.starts_with("fr")) {
        return 1;
    }
    if (value.starts_with("en")) {
        return 0;
    }
    return std::nullopt;
}

// The locale of messages: the first of the three that is set and not empty; "C" when none is.
std::string_view MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

// C and POSIX: the locale whose output scripts rely on. C.UTF-8 is not one of them here, as it
// is not for the C library's own messages, which honour LANGUAGE under it.
bool IsPlainLocale(std::string_view locale) {
    return locale == "C" || locale == "POSIX";
}

}  // namespace

int LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    return MessagesLocale(lcAll, lcMessages, lang).starts_with("fr") ? 1 : 0;
}

int LocaleLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    const std::string_view locale = MessagesLocale(lcAll, lcMessages, lang);
    if (language != nullptr && !IsPlainLocale(locale)) {
        std::string_view list = language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            if (const std::optional<int> ours = OurLanguage(entry)) {
                return *ours;
            }
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return LocaleLanguage(lcAll, lcMessages, lang);
}

int LocaleLanguage() {
    return LocaleLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                          std::getenv("LANG"));
}

}  // namespace zarnik
