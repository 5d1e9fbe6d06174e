// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zarnik {

// SHA-256 over data fed in pieces; the only place that talks to libcrypto.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hex digits. The object starts over afterwards.
    std::string Final();
    // Starts over, dropping whatever was fed.
    void Reset();

    // The digest of `bytes` in one call.
    static std::string Of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// True when `text` is 64 hex digits (either case).
bool IsSha256Hex(std::string_view text);

}  // namespace zarnik
