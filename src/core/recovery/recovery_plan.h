// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/split/recovery_amount.h"

namespace zarnik::recovery {

// The slice-size rule. A portion is cut into m slices of equal size (the size a multiple of 4,
// so the portion is a whole number of slices but for at most 3 bytes of the last), m chosen
// from the number of portions F: m = 4096 / F, held between 2 and 16. Small sets get fine
// slices (scattered damage costs little), large ones keep the number of slices, and with it
// the work per byte, near 4,096; a set has at most 32,768 slices, so 16,384 portions at most.
// A recovery file holds as many slices as fit beside the set's description within a portion.
inline constexpr std::uint32_t kMinSlicesPerPortion = 2;
inline constexpr std::uint32_t kMaxSlicesPerPortion = 16;
inline constexpr std::uint32_t kSlicesTarget = 4096;

std::uint32_t SlicesPerPortion(std::uint64_t portionCount);
// The slice size for portions of at most `largestPortion` bytes cut into `slicesPerPortion`.
std::uint64_t SliceSizeFor(std::uint64_t largestPortion, std::uint32_t slicesPerPortion);
// Slices of a file of `length` bytes.
std::uint64_t SlicesOf(std::uint64_t length, std::uint64_t sliceSize);

// The number of recovery slices for `amount`, given the set's input slices and the slices of
// its largest portion; at most the input slices (more could never be needed).
std::uint32_t RecoverySliceCount(const RecoveryAmount& amount, std::uint32_t inputSlices,
                                 std::uint32_t slicesOfLargestPortion);

// How many lost portions `recoverySlices` recovery slices rebuild, whichever they are, when the
// largest portion has `slicesPerPortion` slices: every portion has at most that many, and any
// that many lost slices can be solved.
std::uint32_t LostPortionsCovered(std::uint32_t recoverySlices, std::uint32_t slicesPerPortion);

// The name of the recovery file holding the slices with exponents first .. first+count-1:
// base + "vol" + first + "+" + count + ".par2", both numbers with `digits` digits.
std::string VolumeFileName(std::string_view base, std::uint32_t first, std::uint32_t count, int digits);
// The index file's name: base + "par2".
std::string IndexFileName(std::string_view base);

}  // namespace zarnik::recovery
