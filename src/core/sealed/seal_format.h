// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/format/format.h"

// The format of a password-protected ("sealed") set.
//
// First portion: the readable header (kSealedHeaderBytes), the sealed contents (name, size,
// compression; kTagBytes longer than their plain form), then the portion's data chunks.
// Every later portion: its prefix (kPortionPrefixBytes: magic, set id, portion number), then
// its data chunks. The last portion ends with the end marker, as a plain set's does, so that
// the lists and the recovery files find its end the same way.
//
// The data stream (the source, or its zlib stream when compressed) is cut into chunks of
// `chunkSize` plain bytes; a portion holds whole chunks only, and its last chunk may be
// shorter. Each chunk is sealed with XChaCha20-Poly1305 (IETF) under the set's data key; its
// nonce and associated data name the set, the portion, the chunk's index in its portion and
// whether it is the portion's last and the set's last (ChunkPosition). So every chunk is
// bound to its place: a chunk moved, repeated, cut off or taken from another set fails, in
// the portion where it stands, and a set cut short lacks the chunk marked last of the set.
//
// All numbers are little-endian.
namespace zarnik::sealed {

// The first byte of a sealed first portion. Readers of plain sets know only 0xED (current)
// and 0xEC (older), so they refuse it as no split file; it is neither of those by design.
inline constexpr unsigned char kSealedMarker = 0xEE;
static_assert(kSealedMarker == kSealedStubMarker);
inline constexpr std::string_view kHeaderMagic = "ZSL1";
inline constexpr std::string_view kPortionMagic = "ZSP1";
inline constexpr std::uint8_t kFormatVersion = 1;
inline constexpr std::uint8_t kKdfArgon2id13 = 1;

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kSetIdBytes = 16;
inline constexpr std::size_t kKeyCheckBytes = 16;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr std::size_t kKeyBytes = 32;

// marker, magic, version, KDF, ops, memory, salt, set id, chunk size, key check, contents length
inline constexpr std::size_t kSealedHeaderBytes =
    1 + 4 + 1 + 1 + 4 + 8 + kSaltBytes + kSetIdBytes + 4 + kKeyCheckBytes + 2;
// magic, set id, portion number
inline constexpr std::size_t kPortionPrefixBytes = 4 + kSetIdBytes + 8;

// Chunk sizes a reader accepts, and the one a split uses: large enough that the tag costs
// nothing, small enough that a batch for every core stays within a few MiB.
inline constexpr std::uint32_t kSmallestChunk = 4096;
inline constexpr std::uint32_t kLargestChunk = std::uint32_t{4} << 20;
inline constexpr std::uint32_t kDefaultChunk = std::uint32_t{256} << 10;

// The longest file name the sealed contents hold.
inline constexpr std::size_t kMaxNameBytes = 4096;
// version, flags, original size, name length
inline constexpr std::size_t kContentsFixedBytes = 1 + 1 + 8 + 2;

// The key derivation's cost (Argon2id's passes and memory), stored in the header so that later
// sets can raise it.
struct KdfCost {
    std::uint32_t passes = 0;
    std::uint64_t memoryBytes = 0;
    bool operator==(const KdfCost&) const = default;
};
// The cost a split uses: about a quarter of a second on a current machine.
KdfCost DefaultKdfCost();
// The smallest cost libsodium accepts: for tests, whose passwords protect nothing.
KdfCost LeastKdfCost();
// Whether a reader may pay `cost`: within libsodium's limits and at most 4 GiB of memory and
// 64 passes, so that a header cannot make a reader allocate or work without bound.
bool CostWithinBounds(const KdfCost& cost);

struct SealedHeader {
    std::uint8_t version = kFormatVersion;
    KdfCost cost;
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kSetIdBytes> setId{};
    std::uint32_t chunkSize = kDefaultChunk;
    std::array<unsigned char, kKeyCheckBytes> keyCheck{};
    // The sealed contents' length, tag included.
    std::uint16_t contentsLength = 0;
};

// The kSealedHeaderBytes bytes of `header`.
std::string EncodeSealedHeader(const SealedHeader& header);

enum class SealedHeaderStatus {
    Ok,
    NotSealed,         // the first byte is not kSealedMarker
    Truncated,         // fewer than kSealedHeaderBytes bytes
    UnknownVersion,    // a magic, version or KDF this reader does not know
    CostBeyondBounds,  // CostWithinBounds refuses the cost
    BadField,          // a chunk size or contents length out of range
};
// Reads a header from `bytes` (its first kSealedHeaderBytes are used). Checks everything that
// can be checked without the key, before anything is sized by it.
SealedHeaderStatus DecodeSealedHeader(std::string_view bytes, SealedHeader& header);

// What the sealed contents hold.
struct SealedContents {
    std::string name;  // the original file's name, no folder
    std::int64_t originalSize = 0;
    bool compressed = false;
};
std::string EncodeContents(const SealedContents& contents);
// False for anything but a well-formed contents block (a name with '/' or NUL, empty, "." or
// ".." included).
bool DecodeContents(std::string_view bytes, SealedContents& contents);

// A later portion's prefix.
std::string EncodePortionPrefix(const std::array<unsigned char, kSetIdBytes>& setId, std::uint64_t portion);
// False when `bytes` does not start with the portion magic (or is shorter than a prefix).
bool DecodePortionPrefix(std::string_view bytes, std::array<unsigned char, kSetIdBytes>& setId,
                         std::uint64_t& portion);

// Where a chunk stands: bound into its nonce and associated data.
struct ChunkPosition {
    std::uint64_t portion = 1;
    std::uint64_t index = 0;
    bool lastOfPortion = false;
    bool lastOfSet = false;
};

// The plain bytes a portion holds when its chunks may take `room` bytes: whole chunks of
// `chunkSize` and a shorter last one (which needs more than its tag). 0 when no chunk fits.
std::int64_t PortionCapacity(std::int64_t room, std::uint32_t chunkSize);

// How a portion's `length` bytes of chunks divide: `count` chunks, every one but the last of
// chunkSize + kTagBytes bytes, the last of `lastBytes` (tag included). False for a length no
// writer makes (zero, or a last chunk shorter than its tag).
struct ChunkLayout {
    std::int64_t count = 0;
    std::int64_t lastBytes = 0;
};
bool LayoutOfChunks(std::int64_t length, std::uint32_t chunkSize, ChunkLayout& layout);

// The portion size that makes `parts` portions of a sealed set whose data stream has
// `streamBytes` bytes (at most), whose original's name has `nameBytes` bytes.
std::int64_t SealedPortionSizeFor(std::int64_t streamBytes, std::int64_t parts, std::size_t nameBytes,
                                  std::uint32_t chunkSize);

}  // namespace zarnik::sealed
