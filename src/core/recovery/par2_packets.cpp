// SPDX-License-Identifier: MIT
#include "core/recovery/par2_packets.h"

#include <algorithm>
#include <cstring>

namespace zarnik::recovery {
namespace {

// Builds the packets of a PAR 2.0 recovery file as byte strings and finds them again in files that
// may be damaged. Writing goes from a body builder through MakePacket, which pads and hashes the
// body and puts the header in front. Reading goes through ScanPackets, which has FindMagic propose
// an offset, checks the header's claims against limits, hashes the candidate and lets KeptPackets
// decide whether it is returned. Both directions rely on one header layout: magic at 0, length at
// 8, MD5 at 16, set id at 32, type at 48.
constexpr std::size_t kScanChunk = 1 << 16;
// Recovery slice bodies are hashed in pieces of this size, so memory stays fixed whatever length a
// packet claims, and keepGoing is asked after each piece.
constexpr std::size_t kHashChunk = 1 << 20;

// Compares all 16 bytes, zeros included. An unknown type becomes Other, which ScanPackets still
// loads, checks and returns.
PacketKind KindOf(std::string_view type) {
    if (type == kMainType) {
        return PacketKind::Main;
    }
    if (type == kFileDescType) {
        return PacketKind::FileDesc;
    }
    if (type == kSliceChecksumType) {
        return PacketKind::SliceChecksum;
    }
    if (type == kRecoverySliceType) {
        return PacketKind::RecoverySlice;
    }
    if (type == kCreatorType) {
        return PacketKind::Creator;
    }
    return PacketKind::Other;
}

// Bytes hashed for candidates that turned out damaged, before any whole packet is found: a
// stretch of damage at the start of a file is searched through, however long it is, only this
// far (and one slice of the largest size allowed).
constexpr std::uint64_t kDamageAllowance = std::uint64_t{16} << 20;

// The offset of the next magic at or after `from`, or -1.
std::int64_t FindMagic(ByteSource& source, std::int64_t from, std::vector<unsigned char>& window,
                       const std::function<bool()>& keepGoing) {
    const std::int64_t size = source.Size();
    const std::size_t magic = kPacketMagic.size();
    while (from + static_cast<std::int64_t>(kPacketHeaderSize) <= size) {
        // A magic begins and ends with bytes other than zero, so it lies wholly outside holes.
        from = std::max(from, source.NextData(from));
        // NextData may have moved `from` so close to the end that no whole header fits, so the
        // loop's condition is tested again.
        if (from + static_cast<std::int64_t>(kPacketHeaderSize) > size) {
            return -1;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kScanChunk, size - from));
        window.resize(want);
        if (!source.ReadAt(from, window.data(), want)) {
            return -1;
        }
        const void* hit = ::memmem(window.data(), want, kPacketMagic.data(), magic);
        if (hit != nullptr) {
            return from + (static_cast<const unsigned char*>(hit) - window.data());
        }
        if (want < magic) {
            return -1;
        }
        // A magic that straddles the end of this window begins in its last bytes.
        from += static_cast<std::int64_t>(want - magic + 1);
        if (keepGoing && !keepGoing()) {
            return -1;
        }
    }
    return -1;
}

}  // namespace

// Shifts give the lowest byte first on any machine: 0x01020304 is appended as 04 03 02 01.
void PutLe32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

void PutLe64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Each byte is widened to unsigned 32 bits before its shift; as a plain int, a byte of 0x80 or
// more would not fit when shifted by 24. `p` needs 4 readable bytes but no alignment.
std::uint32_t GetLe32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint64_t GetLe64(const unsigned char* p) {
    return std::uint64_t{GetLe32(p)} | std::uint64_t{GetLe32(p + 4)} << 32;
}

std::string MakePacketHeader(std::uint64_t bodyLength, const Md5Digest& packetMd5, const Md5Digest& setId,
                             std::string_view type) {
    std::string header(kPacketMagic);
    // The stored length counts the header too: a body of 20 bytes gives 84. `bodyLength` must
    // already include the padding, and `type` must be 16 bytes, or the header is not 64 bytes
    // long.
    PutLe64(header, kPacketHeaderSize + bodyLength);
    header.append(reinterpret_cast<const char*>(packetMd5.data()), packetMd5.size());
    header.append(reinterpret_cast<const char*>(setId.data()), setId.size());
    header.append(type);
    return header;
}

std::string MakePacket(const Md5Digest& setId, std::string_view type, std::string_view body) {
    std::string padded(body);
    // Rounds up to a multiple of 4: 5 bytes become 8, and 8 stay 8. This comes before hashing,
    // because the MD5 and the length both cover the padding.
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    Md5 md5;
    md5.Update(setId.data(), setId.size());
    md5.Update(type);
    md5.Update(padded);
    return MakePacketHeader(padded.size(), md5.Final(), setId, type) + padded;
}

// The ids are written in the order given, so the caller must have sorted them with FileIdLess. The
// body takes 12 + 16 * n bytes: 60 for three files.
std::string MainBody(std::uint64_t sliceSize, const std::vector<Md5Digest>& sortedFileIds) {
    std::string body;
    PutLe64(body, sliceSize);
    PutLe32(body, static_cast<std::uint32_t>(sortedFileIds.size()));
    for (const Md5Digest& id : sortedFileIds) {
        body.append(reinterpret_cast<const char*>(id.data()), id.size());
    }
    return body;
}

// The name follows 56 fixed bytes and has no length or terminator of its own. A 5-byte name makes
// a body of 61 bytes, which MakePacket pads to 64, so a reader sees three zeros after the name.
std::string FileDescBody(const Md5Digest& fileId, const Md5Digest& md5, const Md5Digest& md5First16k,
                         std::uint64_t length, std::string_view name) {
    std::string body;
    for (const Md5Digest* digest : {&fileId, &md5, &md5First16k}) {
        body.append(reinterpret_cast<const char*>(digest->data()), digest->size());
    }
    PutLe64(body, length);
    body.append(name);
    return body;
}

// No count is stored; it follows from the body's length, 16 bytes and 20 for each slice: 76 bytes
// mean three slices.
std::string SliceChecksumBody(const Md5Digest& fileId, const std::vector<SliceCheck>& slices) {
    std::string body(reinterpret_cast<const char*>(fileId.data()), fileId.size());
    for (const SliceCheck& slice : slices) {
        body.append(reinterpret_cast<const char*>(slice.md5.data()), slice.md5.size());
        PutLe32(body, slice.crc);
    }
    return body;
}

// Hashes the name without padding. A name taken from a packet body gives the same id only once its
// trailing zeros are removed.
Md5Digest FileIdOf(const Md5Digest& md5First16k, std::uint64_t length, std::string_view name) {
    std::string bytes(reinterpret_cast<const char*>(md5First16k.data()), md5First16k.size());
    PutLe64(bytes, length);
    bytes.append(name);
    return Md5::Of(bytes);
}

bool FileIdLess(const Md5Digest& a, const Md5Digest& b) {
    // The last byte is the most significant, so the comparison runs from the end. Equal ids give
    // false, as a strict ordering for sorting requires.
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i];
        }
    }
    return false;
}

bool MemorySource::ReadAt(std::int64_t offset, void* data, std::size_t size) {
    // The offset is checked before it is subtracted, so the remaining size cannot wrap. A read of
    // zero bytes exactly at the end succeeds.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > m_bytes.size() ||
        size > m_bytes.size() - static_cast<std::size_t>(offset)) {
        return false;
    }
    std::memcpy(data, m_bytes.data() + offset, size);
    return true;
}

bool KeptPackets::Take(const FoundPacket& packet) {
    // A recovery slice has an empty body here, so it costs only the overhead, however long its
    // data in the file is.
    const std::uint64_t cost = packet.body.size() + kPacketOverhead;
    const std::pair<Md5Digest, Md5Digest> key{packet.setId, packet.md5};
    // A refusal changes nothing: after a packet too large for the remaining room, a smaller one
    // can still be kept.
    if (m_bytes + cost > kMaxKeptPacketBytes || m_seen.contains(key)) {
        return false;
    }
    m_seen.insert(key);
    m_bytes += cost;
    return true;
}

std::vector<FoundPacket> ScanPackets(ByteSource& source, const ScanOptions& options) {
    KeptPackets own;
    KeptPackets& kept = options.kept != nullptr ? *options.kept : own;
    const std::function<bool()>& keepGoing = options.keepGoing;
    std::vector<FoundPacket> found;
    const std::int64_t size = source.Size();
    const std::uint64_t fileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    // Bytes hashed for candidates whose MD5 failed. A hostile file full of magics that each
    // claim the rest of the file would otherwise cost the square of its size, and a sparse one
    // whatever size it claims; each whole packet found earns twice its length, so the bytes
    // hashed stay a small multiple of the bytes of whole packets, beyond a fixed allowance.
    std::uint64_t wastedBudget = kDamageAllowance + std::min(options.maxSliceData, fileSize);
    std::vector<unsigned char> window;
    std::vector<unsigned char> chunk;
    std::int64_t at = 0;
    while (at >= 0 && at + static_cast<std::int64_t>(kPacketHeaderSize) <= size) {
        if (keepGoing && !keepGoing()) {
            break;
        }
        const std::int64_t start = FindMagic(source, at, window, keepGoing);
        if (start < 0) {
            break;
        }
        // Set before any check, so each `continue` below resumes one byte after this magic. The
        // claimed length is not proven yet, and a whole packet may begin inside the stretch it
        // claims.
        at = start + 1;
        unsigned char header[kPacketHeaderSize];
        if (!source.ReadAt(start, header, sizeof header)) {
            continue;
        }
        const std::uint64_t length = GetLe64(header + 8);
        const std::uint64_t room = static_cast<std::uint64_t>(size - start);
        // A length below 64 would make the subtraction for the body length wrap around to a huge
        // number.
        if (length < kPacketHeaderSize || length % 4 != 0 || length > room) {
            continue;
        }
        const std::string_view type(reinterpret_cast<const char*>(header + 48), 16);
        const PacketKind kind = KindOf(type);
        const std::uint64_t bodyLength = length - kPacketHeaderSize;
        const bool load = kind != PacketKind::RecoverySlice;
        // Bodies to be loaded are limited by memory, recovery slices by the caller's slice limit.
        // The test for at least 4 bytes, the exponent, also keeps `bodyLength - 4` from wrapping.
        if ((load && bodyLength > kMaxLoadedBody) ||
            (!load && (bodyLength < 4 || bodyLength - 4 > options.maxSliceData))) {
            continue;
        }
        if (bodyLength > wastedBudget) {
            // Too long to hash on the chance it is whole once the budget for damage is spent.
            continue;
        }
        FoundPacket packet;
        packet.kind = kind;
        std::memcpy(packet.setId.data(), header + 32, 16);
        std::memcpy(packet.md5.data(), header + 16, 16);
        packet.offset = start;
        packet.length = length;
        Md5 md5;
        // The packet's MD5 covers everything from the set id on: these 32 bytes are the set id and
        // the type, and the body follows.
        md5.Update(header + 32, 32);
        bool readable = true;
        if (load) {
            packet.body.resize(bodyLength);
            readable = source.ReadAt(start + kPacketHeaderSize, packet.body.data(), bodyLength);
            if (readable) {
                md5.Update(packet.body);
            }
        } else {
            chunk.resize(kHashChunk);
            std::uint64_t done = 0;
            while (readable && done < bodyLength) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kHashChunk, bodyLength - done));
                readable = source.ReadAt(start + static_cast<std::int64_t>(kPacketHeaderSize + done),
                                         chunk.data(), n);
                if (readable) {
                    // The exponent is the first 4 bytes of the body. The first piece always holds
                    // them, since shorter bodies were passed over above.
                    if (done == 0) {
                        packet.exponent = GetLe32(chunk.data());
                    }
                    md5.Update(chunk.data(), n);
                    done += n;
                }
                // Stopping returns the packets proven so far; the one being hashed is dropped.
                if (keepGoing && !keepGoing()) {
                    return found;
                }
            }
            packet.dataOffset = start + static_cast<std::int64_t>(kPacketHeaderSize + 4);
            packet.dataLength = bodyLength - 4;
        }
        if (!readable) {
            continue;
        }
        if (md5.Final() != packet.md5) {
            wastedBudget -= std::min(wastedBudget, bodyLength);
            continue;
        }
        // With 20 MiB of budget left, a failed body of 1 MiB leaves 19, and a whole packet of 1
        // MiB then raises it to 21. Duplicates earn this too, as they are judged only afterwards.
        wastedBudget += 2 * length;
        // The length is now proven by the MD5, so the search skips the whole packet, and a magic
        // inside its body is not tried.
        at = start + static_cast<std::int64_t>(length);
        if (kept.Take(packet)) {
            found.push_back(std::move(packet));
        }
    }
    return found;
}

}  // namespace zarnik::recovery
