// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "lang/translation_table.h"

namespace zarnik::test {

// True when `table` holds `key`. The lookup runs on a copy, so the table's own not-found
// handler is never called.
inline bool HasKey(const TranslationTable& table, std::string_view key) {
    TranslationTable probe = table;
    bool missing = false;
    probe.SetNotFoundHandler([&missing](const std::string&, std::string&) { missing = true; });
    probe.Translate(key);
    return !missing;
}

}  // namespace zarnik::test
