// SPDX-License-Identifier: MIT
#include "core/split/recovery_amount.h"

#include <algorithm>

namespace zarnik::recovery {

// Reads a recovery amount by taking off one suffix character, which picks the kind, and parsing
// the rest as one to five decimal digits; other text gives nullopt.
std::optional<RecoveryAmount> ParseRecoveryAmount(std::string_view text) {
    RecoveryAmount amount;
    amount.kind = RecoveryAmount::Kind::Percent;
    if (text.ends_with('%')) {
        text.remove_suffix(1);
    } else if (text.ends_with('p') || text.ends_with('P')) {
        text.remove_suffix(1);
        amount.kind = RecoveryAmount::Kind::Portions;
    }
    // Five digits give 99999 at most, so the 32-bit sum below cannot overflow. A second suffix, as
    // in "10%%", fails here.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (amount.kind == RecoveryAmount::Kind::Percent && value > 100) {
        return std::nullopt;
    }
    amount.value = value;
    // "0%" and "0p" both end as None.
    if (value == 0) {
        amount.kind = RecoveryAmount::Kind::None;
    }
    return amount;
}

}  // namespace zarnik::recovery
