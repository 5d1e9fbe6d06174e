// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What a split asks of the recovery files it is to be followed by, in the split's own terms:
// the recovery code (core/recovery) builds on these, the split never on it.
namespace zarnik::recovery {

// A file's id is taken over its first bytes, this many at most.
inline constexpr std::size_t kFirstBytes = 16384;

// How much recovery data a split writes: none, a percentage of the set's slices, or enough to
// rebuild any N lost portions.
struct RecoveryAmount {
    enum class Kind { None, Percent, Portions };
    Kind kind = Kind::None;
    std::uint32_t value = 0;

    bool Wanted() const { return kind != Kind::None && value > 0; }
};

// "0" (none), "10" or "10%" (percent, 1 to 100), "2p" (two portions' worth, 1 to 99999).
std::optional<RecoveryAmount> ParseRecoveryAmount(std::string_view text);

}  // namespace zarnik::recovery
