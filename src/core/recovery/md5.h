// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zarnik::recovery {

using Md5Digest = std::array<std::uint8_t, 16>;

// MD5 over data fed in pieces (libcrypto): the check value the recovery files use for their
// packets, slices and files. Not a security measure: every decision it backs is checked again
// against the whole file's digest before anything is written.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(Md5&& other) noexcept;
    Md5& operator=(Md5&& other) noexcept;
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest; the object starts over afterwards.
    Md5Digest Final();

    static Md5Digest Of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// CRC-32 (the one of zlib and Ethernet) of `size` bytes, continued from `crc`.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace zarnik::recovery
