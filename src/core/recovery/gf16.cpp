// SPDX-License-Identifier: MIT
#include "core/recovery/gf16.h"

extern "C" {
#include <gf_complete.h>
}

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace zarnik::recovery {
namespace {

constexpr std::uint32_t kPolynomial = 0x1100B;

// The library reads every word of a region in the machine's byte order, and the files hold
// little-endian words. Where the two differ, the words go through buffers of this many bytes in
// the machine's order.
constexpr std::size_t kStagedBytes = 64 * 1024;

// Words of a little-endian region into the machine's order, and back.
void LoadWords(const unsigned char* bytes, std::uint16_t* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
}

void StoreWords(const std::uint16_t* words, unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i]);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
}

}  // namespace

struct Gf16::Library {
    gf_t field{};
};

Gf16::Gf16() : m_library(std::make_unique<Library>()), m_log(65536, 0), m_exp(65535, 0) {
    std::uint32_t x = 1;
    for (std::uint32_t n = 0; n < 65535; ++n) {
        m_exp[n] = static_cast<std::uint16_t>(x);
        m_log[x] = static_cast<std::uint16_t>(n);
        x <<= 1;
        if (x & 0x10000) {
            x ^= kPolynomial;
        }
    }
    // Without its field nothing here can be computed right; it fails only without memory.
    if (gf_init_easy(&m_library->field, 16) == 0) {
        std::abort();
    }
}

Gf16::~Gf16() {
    gf_free(&m_library->field, 1);
}

const Gf16& Gf16::Get() {
    static const Gf16 field;
    return field;
}

std::uint16_t Gf16::Multiply(std::uint16_t a, std::uint16_t b) const {
    if (a == 0 || b == 0) {
        return 0;
    }
    return m_exp[(std::uint32_t{m_log[a]} + m_log[b]) % 65535];
}

std::uint16_t Gf16::Divide(std::uint16_t a, std::uint16_t b) const {
    if (a == 0 || b == 0) {
        return 0;
    }
    return m_exp[(std::uint32_t{m_log[a]} + 65535 - m_log[b]) % 65535];
}

void Gf16::MultiplyAdd(const void* src, void* dest, std::uint16_t factor, std::size_t bytes,
                       std::endian machine) const {
    if (factor == 0 || bytes == 0) {
        return;
    }
    gf_t* field = &m_library->field;
    auto* in = static_cast<unsigned char*>(const_cast<void*>(src));
    auto* out = static_cast<unsigned char*>(dest);
    if (machine != std::endian::little) {
        AlignedBuffer inWords(std::min(bytes, kStagedBytes));
        AlignedBuffer outWords(std::min(bytes, kStagedBytes));
        auto* inStaged = reinterpret_cast<std::uint16_t*>(inWords.data());
        auto* outStaged = reinterpret_cast<std::uint16_t*>(outWords.data());
        while (bytes > 0) {
            const std::size_t n = std::min(bytes, kStagedBytes);
            LoadWords(in, inStaged, n / 2);
            LoadWords(out, outStaged, n / 2);
            field->multiply_region.w32(field, inWords.data(), outWords.data(), factor, static_cast<int>(n),
                                       1);
            StoreWords(outStaged, out, n / 2);
            in += n;
            out += n;
            bytes -= n;
        }
        return;
    }
    // The library's regions are counted in an int: long regions go in pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    while (bytes > 0) {
        const std::size_t n = bytes < kPiece ? bytes : kPiece;
        field->multiply_region.w32(field, in, out, factor, static_cast<int>(n), 1);
        in += n;
        out += n;
        bytes -= n;
    }
}

std::uint16_t Gf16::LibraryMultiply(std::uint16_t a, std::uint16_t b) const {
    gf_t* field = &m_library->field;
    return static_cast<std::uint16_t>(field->multiply.w32(field, a, b));
}

std::uint32_t InputConstantLog(std::uint32_t index) {
    // The valid exponents repeat with period 3*5*17*257 = 65535, half of each period valid;
    // the table of one period is made once.
    static const std::vector<std::uint32_t> valid = [] {
        std::vector<std::uint32_t> list;
        for (std::uint32_t n = 1; list.size() < kMaxInputSlices; ++n) {
            if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0) {
                list.push_back(n);
            }
        }
        return list;
    }();
    return valid[index % kMaxInputSlices];
}

AlignedBuffer::AlignedBuffer(std::size_t size) : m_size(size) {
    const std::size_t rounded = (size + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, rounded == 0 ? 64 : rounded);
    if (p == nullptr) {
        std::abort();
    }
    std::memset(p, 0, rounded == 0 ? 64 : rounded);
    m_data.reset(static_cast<unsigned char*>(p));
}

void AlignedBuffer::Free::operator()(unsigned char* p) const {
    std::free(p);
}

}  // namespace zarnik::recovery
