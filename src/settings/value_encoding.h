// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnik {

// Reads a stored integer: a text longer than two characters that starts with "0x" or "0X" is
// hexadecimal, any other text decimal with an optional leading minus sign. Anything else (blanks,
// other characters, an empty text, a value beyond 64 bits) is not a number: nullopt.
std::optional<std::int64_t> ParseStoredInteger(std::string_view text);

// The same, for values that the program keeps as 32-bit numbers (list indexes, widths): a value
// outside that range is not a valid number either.
std::optional<int> ParseStoredInt32(std::string_view text);

// Integers are stored as decimal digits with a leading minus sign for negative values.
std::string EncodeStoredInteger(std::int64_t value);
// Booleans are stored as "0" or "1" and read back as integers, any nonzero value being true.
std::string EncodeStoredBoolean(bool value);

}  // namespace zarnik
