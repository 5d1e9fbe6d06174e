// SPDX-License-Identifier: MIT
#include "core/recovery/md5.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace zarnik::recovery {

// Computes MD5 through a libcrypto context and CRC-32 through zlib. A digest step that fails ends
// the process, so callers have no error to check. The context is made ready on construction and
// again by each `Final`, so one object can hash message after message.
struct Md5::State {
    EVP_MD_CTX* ctx = nullptr;
};

Md5::Md5() : m_state(std::make_unique<State>()) {
    m_state->ctx = EVP_MD_CTX_new();
    // Initialising a built-in digest fails only without memory; a wrong digest would be worse
    // than stopping.
    if (m_state->ctx == nullptr || EVP_DigestInit_ex(m_state->ctx, EVP_md5(), nullptr) != 1) {
        std::abort();
    }
}

Md5::~Md5() {
    // A moved-from object holds no state: its destructor has nothing to free, and `Update` or
    // `Final` on it would dereference null.
    if (m_state) {
        EVP_MD_CTX_free(m_state->ctx);
    }
}

Md5::Md5(Md5&& other) noexcept = default;
Md5& Md5::operator=(Md5&& other) noexcept = default;

void Md5::Update(const void* data, std::size_t size) {
    if (size > 0 && EVP_DigestUpdate(m_state->ctx, data, size) != 1) {
        std::abort();
    }
}

Md5Digest Md5::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->ctx, digest, &length) != 1 || length != 16 ||
        EVP_DigestInit_ex(m_state->ctx, EVP_md5(), nullptr) != 1) {
        std::abort();
    }
    Md5Digest out;
    std::memcpy(out.data(), digest, out.size());
    return out;
}

Md5Digest Md5::Of(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.Final();
}

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size) {
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib counts in a 32-bit uInt: 4 GiB cast straight to it would be 0 and the loop would
        // never end.
        const uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = static_cast<std::uint32_t>(::crc32(crc, p, n));
        p += n;
        size -= n;
    }
    return crc;
}

}  // namespace zarnik::recovery
