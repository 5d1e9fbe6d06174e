// SPDX-License-Identifier: MIT
#include "core/sealed/set_keys.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace zarnik::sealed {
namespace {

// crypto_kdf's context: eight bytes that keep these subkeys apart from any other use.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "ZarnikSl";
// The data key and the key check come from one master key and differ only in this id, so the check
// can stand readable in the header without giving the data key away.
constexpr std::uint64_t kDataKeyId = 1;
constexpr std::uint64_t kCheckId = 2;
// The contents block's position: portion 0, which no data chunk has.
constexpr std::uint8_t kContentsFlag = 0x80;

// The buffers here are sized by the format's own constants but filled by libsodium through bare
// pointers, so a difference must stop the build rather than overrun them.
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kTagBytes);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kKeyBytes);
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes);

using Nonce = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES>;
// set id, portion, index, flags
using ChunkData = std::array<unsigned char, kSetIdBytes + 8 + 8 + 1>;

// Writes exactly eight bytes, lowest first whatever the machine's byte order, so that nonces and
// bound data come out the same everywhere: 0x0102 becomes 02 01 and six zeros.
void PutLe(unsigned char* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    }
}

// Bit 0 marks a portion's last chunk, bit 1 the set's: the set's final chunk, last of both, gives
// 3. Neither bit meets kContentsFlag, so a chunk's flags never equal the contents block's.
std::uint8_t Flags(const ChunkPosition& position) {
    return static_cast<std::uint8_t>((position.lastOfPortion ? 1 : 0) | (position.lastOfSet ? 2 : 0));
}

// The nonce is the position itself: unique within the set, and the key is the set's own (a
// fresh salt for every split), so no nonce repeats under a key.
Nonce NonceOf(std::uint64_t portion, std::uint64_t index, std::uint8_t flags) {
    // Bytes 0 to 7 hold the portion, 8 to 15 the index, 16 the flags, and the rest stay zero.
    // Portion 2, index 5, last of its portion: byte 0 is 2, byte 8 is 5, byte 16 is 1.
    Nonce nonce{};
    PutLe(nonce.data(), portion);
    PutLe(nonce.data() + 8, index);
    nonce[16] = flags;
    return nonce;
}

// These bytes are authenticated but not stored with the chunk: the reader makes them again from
// the header and the position it expects. A chunk moved to another place or taken from another set
// therefore fails to open.
ChunkData DataOf(const SealedHeader& header, const ChunkPosition& position) {
    ChunkData data{};
    std::memcpy(data.data(), header.setId.data(), kSetIdBytes);
    PutLe(data.data() + kSetIdBytes, position.portion);
    PutLe(data.data() + kSetIdBytes + 8, position.index);
    data[kSetIdBytes + 16] = Flags(position);
    return data;
}

}  // namespace

SetKeys::Derivation SetKeys::Derive(const Password& password, const SealedHeader& header) {
    // Cleared first, so that a failed second derivation cannot leave MatchHeader answering from
    // the earlier keys.
    m_derived = false;
    // The cost is checked before Argon2id is asked for that much memory, and before its size is
    // cast to size_t.
    if (!SodiumReady() || !CostWithinBounds(header.cost)) {
        return Derivation::Unavailable;
    }
    SecretBytes master(kKeyBytes);
    if (::crypto_pwhash(master.data(), master.size(), reinterpret_cast<const char*>(password.Bytes()),
                        password.Size(), header.salt.data(), header.cost.passes,
                        static_cast<std::size_t>(header.cost.memoryBytes),
                        crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return Derivation::OutOfMemory;
    }
    ::crypto_kdf_derive_from_key(m_dataKey.data(), m_dataKey.size(), kDataKeyId, kKdfContext, master.data());
    ::crypto_kdf_derive_from_key(m_check.data(), m_check.size(), kCheckId, kKdfContext, master.data());
    // Set only when both subkeys are in place. The seal and open calls do not look at it, so their
    // caller must have had Ok from Derive.
    m_derived = true;
    return Derivation::Ok;
}

void SetKeys::KeyCheck(unsigned char* out) const {
    std::memcpy(out, m_check.data(), kKeyCheckBytes);
}

bool SetKeys::MatchHeader(const SealedHeader& header) const {
    // The flag is tested first, so a check that was never derived matches no header; sodium_memcmp
    // takes the same time wherever the bytes differ.
    return m_derived && ::sodium_memcmp(m_check.data(), header.keyCheck.data(), kKeyCheckBytes) == 0;
}

void SetKeys::SealChunk(const SealedHeader& header, const ChunkPosition& position, const unsigned char* plain,
                        std::size_t size, unsigned char* out) const {
    // The flags enter both the nonce and the bound data, so the writer must know that a chunk is
    // the last one before sealing it. An empty chunk is allowed and gives the tag alone.
    const Nonce nonce = NonceOf(position.portion, position.index, Flags(position));
    const ChunkData data = DataOf(header, position);
    ::crypto_aead_xchacha20poly1305_ietf_encrypt(out, nullptr, plain, size, data.data(), data.size(), nullptr,
                                                 nonce.data(), m_dataKey.data());
}

bool SetKeys::OpenChunk(const SealedHeader& header, const ChunkPosition& position,
                        const unsigned char* sealed, std::size_t size, unsigned char* out) const {
    // Fewer bytes than a tag cannot be a sealed chunk, and the plain size, size - kTagBytes, would
    // wrap round.
    if (size < kTagBytes) {
        return false;
    }
    const Nonce nonce = NonceOf(position.portion, position.index, Flags(position));
    const ChunkData data = DataOf(header, position);
    // A wrong key, set, position or flag all give the same false. A chunk sealed with flags 0 does
    // not open as a portion's last with flags 1, which is how a portion cut at a chunk's edge
    // shows.
    return ::crypto_aead_xchacha20poly1305_ietf_decrypt(out, nullptr, nullptr, sealed, size, data.data(),
                                                        data.size(), nonce.data(), m_dataKey.data()) == 0;
}

std::string SetKeys::SealContents(std::string_view headerBytes, std::string_view contents) const {
    std::string out(contents.size() + kTagBytes, '\0');
    const Nonce nonce = NonceOf(0, 0, kContentsFlag);
    ::crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), nullptr,
                                                 reinterpret_cast<const unsigned char*>(contents.data()),
                                                 contents.size(),
                                                 reinterpret_cast<const unsigned char*>(headerBytes.data()),
                                                 headerBytes.size(), nullptr, nonce.data(), m_dataKey.data());
    return out;
}

bool SetKeys::OpenContents(std::string_view headerBytes, std::string_view sealed,
                           std::string& contents) const {
    if (sealed.size() < kTagBytes) {
        return false;
    }
    // Opened into a string of its own, moved to `contents` only after authentication: on false the
    // caller's string is as it was. Sealed bytes of just the tag's length give empty contents.
    std::string out(sealed.size() - kTagBytes, '\0');
    const Nonce nonce = NonceOf(0, 0, kContentsFlag);
    if (::crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(out.data()), nullptr, nullptr,
            reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(),
            reinterpret_cast<const unsigned char*>(headerBytes.data()), headerBytes.size(), nonce.data(),
            m_dataKey.data()) != 0) {
        return false;
    }
    contents = std::move(out);
    return true;
}

}  // namespace zarnik::sealed
