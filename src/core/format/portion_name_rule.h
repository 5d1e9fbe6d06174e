// SPDX-License-Identifier: MIT
#pragma once

// The one rule of a portion's name: how the name of portion N of a set is made from the set's
// base name, and which number a name's tail gives. Zarnik (through core/format.h) and the
// self-rebuilder both use it; the self-rebuilder is built from this file pair without the C++
// library (static with musl, and with MinGW for Windows), so nothing here allocates, throws or
// needs more than these two headers.
//
// A set's base name is its source's file name and a dot (up to and including the last dot of
// any of its portions' names). Portion N is the base followed by N in decimal, without leading
// zeros; the self-rebuilding first portion is the base followed by "exe", which a reader takes
// in any letter case.

#include <cstddef>
#include <cstdint>

namespace zarnik {

// The tail of a self-rebuilding first portion's name.
inline constexpr char kSelfRebuildingSuffix[] = "exe";
inline constexpr std::size_t kSelfRebuildingSuffixLength = sizeof kSelfRebuildingSuffix - 1;

// Room for the longest tail WritePortionSuffix writes, its closing NUL included.
inline constexpr std::size_t kPortionSuffixRoom = 21;

// The length of the base name in the name `name` of `length` bytes: up to and including its
// last dot, or the whole name when it has none.
std::size_t PortionBaseLength(const char* name, std::size_t length);

// Writes the tail of portion `n`'s name (n >= 1) into `suffix`, NUL-terminated, and returns
// its length: kSelfRebuildingSuffix for the self-rebuilding first portion (n == 1 and
// `selfRebuilding`), else n in decimal.
std::size_t WritePortionSuffix(std::int64_t n, bool selfRebuilding, char (&suffix)[kPortionSuffixRoom]);

// The number a portion number's digits give: decimal digits without a leading zero, at most
// 18 of them (they always fit in 63 bits; a longer number is no portion's, never wrapped).
// 0 for anything else.
std::int64_t PortionNumberDigits(const char* digits, std::size_t length);

// The portion number the tail of a name after its set's base gives: the number of its digits
// (PortionNumberDigits), or 1 for kSelfRebuildingSuffix in any letter case. 0 for a tail that
// names no portion.
std::int64_t PortionSuffixNumber(const char* suffix, std::size_t length);

// Whether the tail is kSelfRebuildingSuffix in any letter case.
bool IsSelfRebuildingSuffix(const char* suffix, std::size_t length);

}  // namespace zarnik
