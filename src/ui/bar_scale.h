// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <cstdint>

namespace zarnik {

// Qt's progress bars hold int ranges; sizes here are 64-bit. A bar whose maximum does not
// fit is driven in units of 2^shift bytes, so files larger than 2 GiB still move it evenly.
inline int BarShift(std::int64_t maximum) {
    int shift = 0;
    while ((maximum >> shift) > INT_MAX) {
        ++shift;
    }
    return shift;
}

inline int BarValue(std::int64_t value, int shift) {
    if (value < 0) {
        return 0;
    }
    const std::int64_t scaled = value >> shift;
    return scaled > INT_MAX ? INT_MAX : static_cast<int>(scaled);
}

}  // namespace zarnik
