// SPDX-License-Identifier: MIT
#include "core/sealed/seal_format.h"

#include <sodium.h>

#include <algorithm>

namespace zarnik::sealed {
namespace {

// Turns the headers, contents block and portion prefixes of a sealed set into bytes and back, and
// does the size arithmetic for its chunks. Nothing here encrypts or touches a file: callers pass
// byte strings in and get strings, structs or a status back. Each encoder appends its fields in
// one fixed order and its decoder walks the same offsets, so a field changed on one side must
// change on the other. The decoders test lengths before they read, because the small byte helpers
// check no bounds themselves.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended where
        // char is signed. The bytes 02 01 read as 0x0102.
        value |= std::uint64_t{static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])} << (8 * i);
    }
    return value;
}

template <std::size_t N>
void PutBytes(std::string& out, const std::array<unsigned char, N>& bytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), N);
}

template <std::size_t N>
void GetBytes(std::string_view in, std::size_t at, std::array<unsigned char, N>& bytes) {
    // Copies N bytes with no length check, so the caller must know that at + N lies within the
    // input.
    std::copy_n(reinterpret_cast<const unsigned char*>(in.data()) + at, N, bytes.begin());
}

// 4 GiB is 2^32, one more than 32 bits hold, hence the 64-bit type.
constexpr std::uint64_t kMostMemory = std::uint64_t{4} << 30;
constexpr std::uint32_t kMostPasses = 64;

}  // namespace

KdfCost DefaultKdfCost() {
    // libsodium's "interactive" limits: 2 passes over 64 MiB.
    return {static_cast<std::uint32_t>(crypto_pwhash_OPSLIMIT_INTERACTIVE),
            static_cast<std::uint64_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE)};
}

KdfCost LeastKdfCost() {
    return {static_cast<std::uint32_t>(crypto_pwhash_OPSLIMIT_MIN),
            static_cast<std::uint64_t>(crypto_pwhash_MEMLIMIT_MIN)};
}

// The last comparison matters where size_t has 32 bits: there libsodium's own maximum lies below
// kMostMemory.
bool CostWithinBounds(const KdfCost& cost) {
    return cost.passes >= crypto_pwhash_OPSLIMIT_MIN && cost.passes <= kMostPasses &&
           cost.memoryBytes >= crypto_pwhash_MEMLIMIT_MIN && cost.memoryBytes <= kMostMemory &&
           cost.memoryBytes <= crypto_pwhash_MEMLIMIT_MAX;
}

// The fields stand at fixed offsets: passes at 7, memory at 11, salt at 19, set id at 35, chunk
// size at 51, key check at 55, contents length at 71, 73 bytes in all. The key check must already
// be filled in.
std::string EncodeSealedHeader(const SealedHeader& header) {
    std::string out;
    out.reserve(kSealedHeaderBytes);
    out.push_back(static_cast<char>(kSealedMarker));
    out.append(kHeaderMagic);
    PutLe(out, header.version, 1);
    PutLe(out, kKdfArgon2id13, 1);
    PutLe(out, header.cost.passes, 4);
    PutLe(out, header.cost.memoryBytes, 8);
    PutBytes(out, header.salt);
    PutBytes(out, header.setId);
    PutLe(out, header.chunkSize, 4);
    PutBytes(out, header.keyCheck);
    PutLe(out, header.contentsLength, 2);
    return out;
}

SealedHeaderStatus DecodeSealedHeader(std::string_view bytes, SealedHeader& header) {
    // The marker is tested before the length, so a short input with another first byte is reported
    // as not sealed rather than truncated.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != kSealedMarker) {
        return SealedHeaderStatus::NotSealed;
    }
    if (bytes.size() < kSealedHeaderBytes) {
        return SealedHeaderStatus::Truncated;
    }
    std::size_t at = 1;
    if (bytes.substr(at, kHeaderMagic.size()) != kHeaderMagic) {
        return SealedHeaderStatus::UnknownVersion;
    }
    at += kHeaderMagic.size();
    // Fields go into a local first, so the caller's header stays unchanged on every status but Ok.
    SealedHeader read;
    read.version = static_cast<std::uint8_t>(GetLe(bytes, at, 1));
    const auto kdf = static_cast<std::uint8_t>(GetLe(bytes, at + 1, 1));
    // Checked before the later fields are read, since their layout is known for this version only.
    if (read.version != kFormatVersion || kdf != kKdfArgon2id13) {
        return SealedHeaderStatus::UnknownVersion;
    }
    at += 2;
    read.cost.passes = static_cast<std::uint32_t>(GetLe(bytes, at, 4));
    read.cost.memoryBytes = GetLe(bytes, at + 4, 8);
    at += 12;
    if (!CostWithinBounds(read.cost)) {
        return SealedHeaderStatus::CostBeyondBounds;
    }
    GetBytes(bytes, at, read.salt);
    at += kSaltBytes;
    GetBytes(bytes, at, read.setId);
    at += kSetIdBytes;
    read.chunkSize = static_cast<std::uint32_t>(GetLe(bytes, at, 4));
    at += 4;
    GetBytes(bytes, at, read.keyCheck);
    at += kKeyCheckBytes;
    read.contentsLength = static_cast<std::uint16_t>(GetLe(bytes, at, 2));
    // The contents hold 12 fixed bytes, a name of 1 to 4096 and a 16-byte tag, so the length must
    // lie between 29 and 4124. A reader allocates by this value and by the chunk size, so both are
    // bounded here.
    if (read.chunkSize < kSmallestChunk || read.chunkSize > kLargestChunk ||
        read.contentsLength < kContentsFixedBytes + 1 + kTagBytes ||
        read.contentsLength > kContentsFixedBytes + kMaxNameBytes + kTagBytes) {
        return SealedHeaderStatus::BadField;
    }
    header = read;
    return SealedHeaderStatus::Ok;
}

std::string EncodeContents(const SealedContents& contents) {
    std::string out;
    PutLe(out, kFormatVersion, 1);
    PutLe(out, contents.compressed ? 1 : 0, 1);
    PutLe(out, static_cast<std::uint64_t>(contents.originalSize), 8);
    // A longer name is cut to its first 4096 bytes, which also keeps the length within its
    // two-byte field.
    const std::size_t length = std::min(contents.name.size(), kMaxNameBytes);
    PutLe(out, length, 2);
    out.append(contents.name, 0, length);
    return out;
}

// Fills `contents` only after every check has passed; on false it is left as it was.
bool DecodeContents(std::string_view bytes, SealedContents& contents) {
    if (bytes.size() < kContentsFixedBytes || GetLe(bytes, 0, 1) != kFormatVersion) {
        return false;
    }
    const std::uint64_t flags = GetLe(bytes, 1, 1);
    const std::uint64_t size = GetLe(bytes, 2, 8);
    const std::uint64_t length = GetLe(bytes, 10, 2);
    // The size must fit a signed 64-bit number, or the cast below would turn it negative. The
    // total must match exactly: a name of 8 bytes needs a block of 20, and trailing bytes are
    // refused.
    if (flags > 1 || size > static_cast<std::uint64_t>(INT64_MAX) || length == 0 || length > kMaxNameBytes ||
        bytes.size() != kContentsFixedBytes + length) {
        return false;
    }
    const std::string_view name = bytes.substr(kContentsFixedBytes);
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return false;
    }
    contents.compressed = flags == 1;
    contents.originalSize = static_cast<std::int64_t>(size);
    contents.name = std::string(name);
    return true;
}

std::string EncodePortionPrefix(const std::array<unsigned char, kSetIdBytes>& setId, std::uint64_t portion) {
    std::string out(kPortionMagic);
    PutBytes(out, setId);
    PutLe(out, portion, 8);
    return out;
}

// Checks length and magic only. Whether the set id and portion number are the expected ones is
// left to the caller.
bool DecodePortionPrefix(std::string_view bytes, std::array<unsigned char, kSetIdBytes>& setId,
                         std::uint64_t& portion) {
    if (bytes.size() < kPortionPrefixBytes || bytes.substr(0, kPortionMagic.size()) != kPortionMagic) {
        return false;
    }
    GetBytes(bytes, kPortionMagic.size(), setId);
    portion = GetLe(bytes, kPortionMagic.size() + kSetIdBytes, 8);
    return true;
}

std::int64_t PortionCapacity(std::int64_t room, std::uint32_t chunkSize) {
    if (room <= 0) {
        return 0;
    }
    const std::int64_t sealed = std::int64_t{chunkSize} + static_cast<std::int64_t>(kTagBytes);
    const std::int64_t whole = room / sealed;
    const std::int64_t rest = room % sealed;
    const std::int64_t tag = static_cast<std::int64_t>(kTagBytes);
    // With room 10000 and chunks of 4096, two sealed chunks take 8224 bytes and 1776 remain, of
    // which 1760 can be data: 9952 in all. A rest of 16 or less adds nothing, as the tag would use
    // it up.
    return whole * chunkSize + (rest > tag ? rest - tag : 0);
}

bool LayoutOfChunks(std::int64_t length, std::uint32_t chunkSize, ChunkLayout& layout) {
    const std::int64_t sealed = std::int64_t{chunkSize} + static_cast<std::int64_t>(kTagBytes);
    if (length <= 0) {
        return false;
    }
    // Rounds up: 10000 bytes with chunks of 4096 give 3 chunks, the last of 1776 bytes.
    layout.count = (length + sealed - 1) / sealed;
    layout.lastBytes = length - (layout.count - 1) * sealed;
    // A last chunk of exactly 16 bytes is accepted: it is a tag over no data, as an empty source
    // produces. A length of 8230 leaves 6 bytes for the third chunk and is refused.
    return layout.lastBytes >= static_cast<std::int64_t>(kTagBytes);
}

// `parts` must be at least 1, as it divides. For 1000000 bytes in 3 parts, chunks of 262144 and a
// name of 10 bytes: the share is 333334, the tags 3 * 16 = 48, the prefix 111, and the result
// 333512.
std::int64_t SealedPortionSizeFor(std::int64_t streamBytes, std::int64_t parts, std::size_t nameBytes,
                                  std::uint32_t chunkSize) {
    const std::int64_t share = (streamBytes + parts - 1) / parts;
    const std::int64_t tags =
        ((share + chunkSize - 1) / chunkSize + 1) * static_cast<std::int64_t>(kTagBytes);
    // The first portion's header and contents are the largest prefix; every portion keeps room
    // for the end marker.
    const std::int64_t prefix = static_cast<std::int64_t>(kSealedHeaderBytes + kContentsFixedBytes +
                                                          std::min(nameBytes, kMaxNameBytes) + kTagBytes);
    return share + tags + prefix + 19;
}

}  // namespace zarnik::sealed
