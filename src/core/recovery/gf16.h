// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarnik::recovery {

// Arithmetic in GF(2^16) with the field polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B), the
// field of the recovery files. Single values use our own log tables; regions (the bulk of the
// work) go to libgf-complete, whose default field for w=16 is the same one (a test holds the
// two against each other). Words are little-endian 16-bit values, as the files store them,
// on a machine of either byte order.
class Gf16 {
public:
    // The one field object; built on first use, read-only afterwards, safe from any thread.
    static const Gf16& Get();
    ~Gf16();
    Gf16(const Gf16&) = delete;
    Gf16& operator=(const Gf16&) = delete;

    std::uint16_t Multiply(std::uint16_t a, std::uint16_t b) const;
    // a / b; b must not be zero.
    std::uint16_t Divide(std::uint16_t a, std::uint16_t b) const;
    // 2 raised to `exponent` (any non-negative number; the group has order 65535).
    std::uint16_t PowerOfTwo(std::uint64_t exponent) const { return m_exp[exponent % 65535]; }

    // dest ^= src * factor, word by word, over `bytes` bytes (an even count) of little-endian
    // words. Both regions should start on a 64-byte boundary for the library's fast path.
    void MultiplyAdd(const void* src, void* dest, std::uint16_t factor, std::size_t bytes) const {
        MultiplyAdd(src, dest, factor, bytes, std::endian::native);
    }
    // The same for a machine of byte order `machine`, which is how the library reads a word.
    // On a little-endian one the library works on the regions themselves; on any other the
    // words go through a copy in the machine's order. The tests run both ways on any machine.
    void MultiplyAdd(const void* src, void* dest, std::uint16_t factor, std::size_t bytes,
                     std::endian machine) const;

    // The library's own single multiply, for the test that checks its field.
    std::uint16_t LibraryMultiply(std::uint16_t a, std::uint16_t b) const;

private:
    Gf16();
    struct Library;
    std::unique_ptr<Library> m_library;
    std::vector<std::uint16_t> m_log;  // m_log[x] = n with 2^n = x (x != 0)
    std::vector<std::uint16_t> m_exp;  // m_exp[n] = 2^n, n in [0, 65535)
};

// The exponent n of the input slice constant 2^n for input slice `index` (0-based): the
// index-th positive n that is not a multiple of 3, 5, 17 or 257, so that every constant has
// the full order 65535. There are 32,768 of them.
std::uint32_t InputConstantLog(std::uint32_t index);
inline constexpr std::uint32_t kMaxInputSlices = 32768;

// A byte buffer whose start lies on a 64-byte boundary, zero-filled.
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    explicit AlignedBuffer(std::size_t size);
    unsigned char* data() { return m_data.get(); }
    const unsigned char* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    struct Free {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, Free> m_data;
    std::size_t m_size = 0;
};

}  // namespace zarnik::recovery
