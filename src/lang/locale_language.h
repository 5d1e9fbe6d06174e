// SPDX-License-Identifier: MIT
#pragma once

namespace zarnik {

// The language the user's locale asks for, as a table's language index (0 English, 1 French).
// LC_ALL, then LC_MESSAGES, then LANG: the first of them that is set and not empty decides,
// as it does for the C library's messages, and a value starting with "fr" (fr, fr_FR.UTF-8,
// fr_CA@euro) means French; anything else, or none of them set, means English.
int LocaleLanguage();
// The same rule over given values (nullptr for a variable that is not set).
int LocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace zarnik
