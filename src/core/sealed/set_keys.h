// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/sealed/seal_format.h"
#include "core/sealed/secret.h"

namespace zarnik::sealed {

// The keys of one sealed set, derived from its password and its header's salt and cost, and
// the chunk operations with them. Every call is safe from several threads at once once
// derived. The chunks are XChaCha20-Poly1305 (IETF) from libsodium: an AEAD whose nonce this
// class makes from the chunk's position (a STREAM construction), rather than libsodium's
// secretstream, whose state runs from one chunk to the next: with the position in the nonce
// any chunk can be sealed or opened on its own, so the chunks of a batch go to every core and
// a reader can begin at any portion and say which one is at fault.
class SetKeys {
public:
    enum class Derivation { Ok, OutOfMemory, Unavailable };

    // Argon2id over the password with the header's salt and cost (which the caller has checked
    // with CostWithinBounds), then two subkeys: the data key and the key check that the header
    // stores. libsodium takes the cost's memory itself: OutOfMemory when it cannot.
    Derivation Derive(const Password& password, const SealedHeader& header);

    // The key check the header stores for these keys.
    void KeyCheck(unsigned char* out) const;
    // Whether these keys are the ones `header` was sealed with: false for a wrong password
    // (or a changed salt, cost or key check, which no one can tell from it).
    bool MatchHeader(const SealedHeader& header) const;

    // Seals `size` plain bytes at `position` of the set `setId` into `out` (size + kTagBytes
    // bytes); `out` may not overlap `plain`.
    void SealChunk(const SealedHeader& header, const ChunkPosition& position, const unsigned char* plain,
                   std::size_t size, unsigned char* out) const;
    // Opens `size` sealed bytes (tag included) into `out` (size - kTagBytes bytes); false when
    // they fail authentication at that position.
    bool OpenChunk(const SealedHeader& header, const ChunkPosition& position, const unsigned char* sealed,
                   std::size_t size, unsigned char* out) const;

    // The sealed contents: bound to every byte of the readable header (`headerBytes`), so that
    // a changed header byte fails here even where it leaves the key as it was.
    std::string SealContents(std::string_view headerBytes, std::string_view contents) const;
    bool OpenContents(std::string_view headerBytes, std::string_view sealed, std::string& contents) const;

    bool Derived() const { return m_derived; }

private:
    SecretBytes m_dataKey{kKeyBytes};
    SecretBytes m_check{kKeyCheckBytes};
    bool m_derived = false;
};

}  // namespace zarnik::sealed
