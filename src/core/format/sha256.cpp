// SPDX-License-Identifier: MIT
#include "core/format/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace zarnik {

// Computes SHA-256 through one libcrypto context that the object owns from constructor to
// destructor. The constructor initialises it through Reset, Update feeds it, and Final turns the
// digest into hex and calls Reset again, so one object can hash several inputs in turn. A
// libcrypto failure ends the process, so callers have no error to check.
struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    m_state->ctx = EVP_MD_CTX_new();
    Reset();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_state->ctx);
}

void Sha256::Reset() {
    // Allocation or initialisation of a built-in digest fails only when memory is gone; going
    // on would give a wrong digest, which is worse than stopping.
    if (m_state->ctx == nullptr || EVP_DigestInit_ex(m_state->ctx, EVP_sha256(), nullptr) != 1) {
        std::abort();
    }
}

void Sha256::Update(const void* data, std::size_t size) {
    // An empty piece leaves the digest unchanged and never reaches libcrypto.
    if (size > 0 && EVP_DigestUpdate(m_state->ctx, data, size) != 1) {
        std::abort();
    }
}

std::string Sha256::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->ctx, digest, &length) != 1) {
        std::abort();
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 gives 'a' and then '7'.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    // A finalised context must be initialised again before it takes more data.
    Reset();
    return hex;
}

std::string Sha256::Of(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.Final();
}

bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) {
            return false;
        }
    }
    return true;
}

}  // namespace zarnik
