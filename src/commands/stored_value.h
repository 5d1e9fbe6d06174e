// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

// What a value of the settings store is: where it is kept, how its text is read and its default.
// The table of options declares its options' values with it; settings/stored_values.h the rest.
namespace zarnik::stored {

// The store holds two keys: the main key (organisation "Moxel", application "Zarnik 1.5") and
// the Drives key below it. Each key is used like an INI file: sections below it, named text
// values in the sections. With QSettings a section of the Drives key is the group
// "Drives/<section>".
enum class StoreKey { Main, Drives };

// Every value is stored as text; the type says how that text is read and written.
enum class ValueType { Text, Integer, Boolean };

struct StoredValue {
    StoreKey key;
    std::string_view section;
    std::string_view name;  // the one spelling written; reading matches it in any letter case
    ValueType type;
    std::string_view defaultText;  // what a missing or unreadable value reads as, in stored form
};

// The default of an Integer or Boolean value, as the records' members start: the one default
// is the table's text.
constexpr std::int64_t DefaultInteger(const StoredValue& value) {
    std::int64_t n = 0;
    const bool negative = !value.defaultText.empty() && value.defaultText.front() == '-';
    for (const char c : value.defaultText.substr(negative ? 1 : 0)) {
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}
constexpr int DefaultInt32(const StoredValue& value) {
    return static_cast<int>(DefaultInteger(value));
}
constexpr bool DefaultBoolean(const StoredValue& value) {
    return DefaultInteger(value) != 0;
}

}  // namespace zarnik::stored
