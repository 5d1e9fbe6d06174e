// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_plan.h"

#include <algorithm>

namespace zarnik::recovery {

// Works out slice sizes and counts and builds the recovery files' names, with no state and no file
// access. The slice number chosen for a portion leads to a slice size, and the input slices
// counted with that size bound the number of recovery slices.
std::uint32_t SlicesPerPortion(std::uint64_t portionCount) {
    const std::uint64_t m = kSlicesTarget / std::max<std::uint64_t>(portionCount, 1);
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(m, kMinSlicesPerPortion, kMaxSlicesPerPortion));
}

std::uint64_t SliceSizeFor(std::uint64_t largestPortion, std::uint32_t slicesPerPortion) {
    // Both steps round up: 1001 bytes in 10 slices give 101, then 104, a multiple of 4. An empty
    // portion still gets 4.
    const std::uint64_t each = (largestPortion + slicesPerPortion - 1) / slicesPerPortion;
    return std::max<std::uint64_t>(4, (each + 3) / 4 * 4);
}

std::uint64_t SlicesOf(std::uint64_t length, std::uint64_t sliceSize) {
    // Adding the remainder's slice separately avoids overflow near the top of the range; sliceSize
    // must not be 0.
    return length / sliceSize + (length % sliceSize != 0 ? 1 : 0);
}

std::uint32_t RecoverySliceCount(const RecoveryAmount& amount, std::uint32_t inputSlices,
                                 std::uint32_t slicesOfLargestPortion) {
    std::uint64_t count = 0;
    switch (amount.kind) {
        case RecoveryAmount::Kind::None:
            return 0;
        case RecoveryAmount::Kind::Percent:
            // Rounds up in 64 bits: 5 percent of 30 slices is 2.
            count = (std::uint64_t{inputSlices} * amount.value + 99) / 100;
            break;
        case RecoveryAmount::Kind::Portions:
            count = std::uint64_t{slicesOfLargestPortion} * amount.value;
            break;
    }
    // There are never more recovery slices than input slices, which also makes the narrowing cast
    // fit.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, inputSlices));
}

std::uint32_t LostPortionsCovered(std::uint32_t recoverySlices, std::uint32_t slicesPerPortion) {
    return recoverySlices / std::max<std::uint32_t>(slicesPerPortion, 1);
}

std::string VolumeFileName(std::string_view base, std::uint32_t first, std::uint32_t count, int digits) {
    auto padded = [digits](std::uint32_t n) {
        std::string text = std::to_string(n);
        // Longer numbers stay whole: with 3 digits, 7 becomes 007 and 1234 is unchanged.
        if (static_cast<int>(text.size()) < digits) {
            text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
        }
        return text;
    };
    return std::string(base) + "vol" + padded(first) + "+" + padded(count) + ".par2";
}

std::string IndexFileName(std::string_view base) {
    return std::string(base) + "par2";
}

}  // namespace zarnik::recovery
