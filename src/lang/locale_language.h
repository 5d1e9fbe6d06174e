// SPDX-License-Identifier: MIT
#pragma once

namespace zarnik {

// The language the user's locale asks for, as a table's language index (0 English, 1 French).
// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as it is
// for the C library's messages. LANGUAGE, a list of languages in order of preference split by
// ':' ("fr_CA:fr:en"), comes before it, as it does for gettext: its first entry that names a
// language of ours decides ("de:fr" is French). As for gettext, LANGUAGE counts only when the
// locale is not C or POSIX: a program run under LC_ALL=C speaks English whatever LANGUAGE says.
// C.UTF-8 is no such exception, as it is none for the C library's messages. A value starting with "fr" (fr,
// fr_FR.UTF-8, fr_CA@euro) means French, one starting with "en" English; a locale that means neither, or none
// set, means English.
int LocaleLanguage();
// The same rule over given values (nullptr for a variable that is not set).
int LocaleLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
// The rule without LANGUAGE.
int LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace zarnik
