// SPDX-License-Identifier: MIT
#include "core/format/portion_name_rule.h"

namespace zarnik {
namespace {

// Makes and parses the tail of a portion's name on plain character buffers, with 0 as the answer
// for a tail that names no portion. PortionSuffixNumber tries the "exe" tail first and then the
// digits, so both forms of a first portion give 1. The limit of 18 digits keeps the largest value
// at 999999999999999999, below the 64-bit maximum, so the accumulation in PortionNumberDigits
// cannot overflow.
constexpr std::size_t kMostPortionDigits = 18;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Scans from the end, so "a.tar.12" gives 6, the length of "a.tar.".
std::size_t PortionBaseLength(const char* name, std::size_t length) {
    for (std::size_t i = length; i > 0; --i) {
        if (name[i - 1] == '.') {
            return i;
        }
    }
    return length;
}

std::size_t WritePortionSuffix(std::int64_t n, bool selfRebuilding, char (&suffix)[kPortionSuffixRoom]) {
    std::size_t length = 0;
    if (n == 1 && selfRebuilding) {
        for (; length < kSelfRebuildingSuffixLength; ++length) {
            suffix[length] = kSelfRebuildingSuffix[length];
        }
        suffix[length] = '\0';
        return length;
    }
    // The digits from the last; a 64-bit number has at most 19 of them.
    char reversed[kPortionSuffixRoom];
    auto value = static_cast<std::uint64_t>(n);
    // The body runs before the test so that 0 would still yield one digit. For 120 it stores
    // "021", which the next loop turns round.
    do {
        reversed[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < length; ++i) {
        suffix[i] = reversed[length - 1 - i];
    }
    suffix[length] = '\0';
    return length;
}

std::int64_t PortionNumberDigits(const char* digits, std::size_t length) {
    // Refusing a leading zero gives each number a single spelling: "07" is no second name for
    // portion 7, and "0" is refused too.
    if (length == 0 || length > kMostPortionDigits || digits[0] == '0') {
        return 0;
    }
    std::int64_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (digits[i] < '0' || digits[i] > '9') {
            return 0;
        }
        n = n * 10 + (digits[i] - '0');
    }
    return n;
}

bool IsSelfRebuildingSuffix(const char* suffix, std::size_t length) {
    if (length != kSelfRebuildingSuffixLength) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (LowerAscii(suffix[i]) != kSelfRebuildingSuffix[i]) {
            return false;
        }
    }
    return true;
}

std::int64_t PortionSuffixNumber(const char* suffix, std::size_t length) {
    return IsSelfRebuildingSuffix(suffix, length) ? 1 : PortionNumberDigits(suffix, length);
}

}  // namespace zarnik
