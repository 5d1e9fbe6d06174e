// SPDX-License-Identifier: MIT
#include "lang/locale_language.h"

#include <gtest/gtest.h>

namespace zarnik {
namespace {

TEST(LocaleLanguage, TheFirstSetVariableDecides) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int language;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0},
        {nullptr, nullptr, "fr_FR.UTF-8", 1},
        {nullptr, nullptr, "fr", 1},
        {nullptr, nullptr, "fr_CA@euro", 1},
        {nullptr, nullptr, "de_DE.UTF-8", 0},
        {nullptr, nullptr, "C.UTF-8", 0},
        // LC_ALL over LC_MESSAGES over LANG, whatever they say.
        {"C", nullptr, "fr_FR.UTF-8", 0},
        {"fr_BE.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", 1},
        {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", 1},
        {nullptr, "en_US.UTF-8", "fr_FR.UTF-8", 0},
        // A variable set empty is as one not set.
        {"", "", "fr_FR.UTF-8", 1},
        {"", "fr_FR", "", 1},
        // "fr" starts the value, nothing else does.
        {nullptr, nullptr, "afr_ZA", 0},
        {nullptr, nullptr, "FR", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(LocaleLanguage(c.lcAll, c.lcMessages, c.lang), c.language);
    }
}

TEST(LocaleLanguage, LanguageListComesFirstOutsideThePlainLocale) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lang;
        int expected;
    } cases[] = {
        // Its first entry that names a language of ours decides, over the locale.
        {"fr", nullptr, "en_US.UTF-8", 1},
        {"fr_CA:en", nullptr, "en_GB.UTF-8", 1},
        {"en", nullptr, "fr_FR.UTF-8", 0},
        {"de:it:fr:en", nullptr, "en_US.UTF-8", 1},
        {"de:en_GB:fr", nullptr, "fr_FR.UTF-8", 0},
        // No entry of ours, or an empty list: the locale decides.
        {"de:it", nullptr, "fr_FR.UTF-8", 1},
        {"de", nullptr, "en_US.UTF-8", 0},
        {"", nullptr, "fr_FR.UTF-8", 1},
        {"::", nullptr, "fr_FR.UTF-8", 1},
        {nullptr, nullptr, "fr_FR.UTF-8", 1},
        // The plain locale, set or by default, keeps its English whatever the list says.
        {"fr", "C", "fr_FR.UTF-8", 0},
        {"fr", "POSIX", nullptr, 0},
        {"fr", nullptr, nullptr, 0},
        // C.UTF-8 is no plain locale for the C library's messages either.
        {"fr", nullptr, "C.UTF-8", 1},
        // Through LC_ALL as through LANG.
        {"fr", "de_DE.UTF-8", "C", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(LocaleLanguage(c.language, c.lcAll, nullptr, c.lang), c.expected);
    }
}

}  // namespace
}  // namespace zarnik
