// SPDX-License-Identifier: MIT
#include "settings/value_encoding.h"

#include <charconv>
#include <limits>

namespace zarnik {
namespace {

// Converts between stored setting text and numbers: parsing succeeds only when the whole text is
// one number, so a caller can fall back to its default, and the encoders write decimal text that
// the parser reads back.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<std::int64_t> ParseStoredInteger(std::string_view text) {
    std::int64_t value = 0;
    // A bare "0x" is too short for this branch and fails below, where decimal parsing stops at the
    // x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        // from_chars would take a minus sign here; a hexadecimal value has none.
        if (!IsHexDigit(digits.front())) {
            return std::nullopt;
        }
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (error != std::errc() || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return value;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing characters or 64-bit overflow reject the whole text: "12abc" gives nullopt, not 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseStoredInt32(std::string_view text) {
    const std::optional<std::int64_t> value = ParseStoredInteger(text);
    // Refused rather than wrapped: "0xFFFFFFFF" parses as 4294967295, so it gives nullopt, not -1.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::string EncodeStoredInteger(std::int64_t value) {
    return std::to_string(value);
}

std::string EncodeStoredBoolean(bool value) {
    return value ? "1" : "0";
}

}  // namespace zarnik
