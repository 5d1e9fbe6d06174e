// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/recovery/md5.h"

namespace zarnik::recovery {

// The packets of a PAR 2.0 recovery file: a 64-byte header (magic, length, the MD5 of the rest
// of the packet, the recovery set's id, the type) and a body whose length is a multiple of 4.
// All numbers are little-endian.
inline constexpr std::size_t kPacketHeaderSize = 64;
inline constexpr std::string_view kPacketMagic{"PAR2\0PKT", 8};
inline constexpr std::string_view kMainType{"PAR 2.0\0Main\0\0\0\0", 16};
inline constexpr std::string_view kFileDescType{"PAR 2.0\0FileDesc", 16};
inline constexpr std::string_view kSliceChecksumType{"PAR 2.0\0IFSC\0\0\0\0", 16};
inline constexpr std::string_view kRecoverySliceType{"PAR 2.0\0RecvSlic", 16};
inline constexpr std::string_view kCreatorType{"PAR 2.0\0Creator\0", 16};

// Bodies other than a recovery slice's are read into memory; none that a set of at most
// 32,768 slices needs comes near this (a slice checksum packet of a file with every slice is
// 655,376 bytes, a main packet 524,300, a file name is a portion's name).
inline constexpr std::uint64_t kMaxLoadedBody = 1 << 20;

// A set's main packet names at most this many files: each has at least one slice but an empty
// file, and a set has at most 32,768 slices.
inline constexpr std::uint32_t kMaxFilesInSet = 32768;

// The largest slice size taken from a file: far above any portion size (4 GiB portions have
// slices of 256 MiB), and small enough that no position computed from it can overflow.
inline constexpr std::uint64_t kMaxSliceSize = std::uint64_t{1} << 40;

enum class PacketKind { Main, FileDesc, SliceChecksum, RecoverySlice, Creator, Other };

void PutLe32(std::string& out, std::uint32_t value);
void PutLe64(std::string& out, std::uint64_t value);
std::uint32_t GetLe32(const unsigned char* p);
std::uint64_t GetLe64(const unsigned char* p);

// A whole packet: header (with its MD5) and `body`, padded with zero bytes to a multiple of 4.
std::string MakePacket(const Md5Digest& setId, std::string_view type, std::string_view body);
// The 64-byte header of a packet whose body is `bodyLength` bytes, given the MD5 of everything
// from the set id to the end of the body.
std::string MakePacketHeader(std::uint64_t bodyLength, const Md5Digest& packetMd5, const Md5Digest& setId,
                             std::string_view type);

// One described file of a recovery set, as its packets state it.
struct SliceCheck {
    Md5Digest md5{};
    std::uint32_t crc = 0;
};

std::string MainBody(std::uint64_t sliceSize, const std::vector<Md5Digest>& sortedFileIds);
std::string FileDescBody(const Md5Digest& fileId, const Md5Digest& md5, const Md5Digest& md5First16k,
                         std::uint64_t length, std::string_view name);
std::string SliceChecksumBody(const Md5Digest& fileId, const std::vector<SliceCheck>& slices);
// The id of a file: MD5 of its first 16 KiB's MD5, its length and its name.
Md5Digest FileIdOf(const Md5Digest& md5First16k, std::uint64_t length, std::string_view name);
// Whether `a` comes before `b` as 16-byte little-endian numbers: the order of the main packet.
bool FileIdLess(const Md5Digest& a, const Md5Digest& b);

// A packet found in a file whose MD5 matched. The body is loaded for every kind but a recovery
// slice, of which only the exponent is read and where its data lies.
struct FoundPacket {
    PacketKind kind = PacketKind::Other;
    Md5Digest setId{};
    Md5Digest md5{};  // of the packet, as its header states and its bytes agree

    std::int64_t offset = 0;  // of the header in the file
    std::uint64_t length = 0;
    std::string body;             // loaded kinds only
    std::uint32_t exponent = 0;   // recovery slice only
    std::int64_t dataOffset = 0;  // recovery slice only: where its data starts in the file
    std::uint64_t dataLength = 0;
};

// Where the bytes of a recovery file come from: a file or, for the fuzzer, memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Size() const = 0;
    // Reads exactly `size` bytes at `offset`; false when that cannot be done.
    virtual bool ReadAt(std::int64_t offset, void* data, std::size_t size) = 0;
    // The first offset at or after `offset` where bytes other than a hole's zeros may lie (the
    // size when none do): the search for a magic, which holds bytes other than zeros, skips
    // the holes of a sparse file.
    virtual std::int64_t NextData(std::int64_t offset) { return offset; }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) override;

private:
    std::string_view m_bytes;
};

// The memory the packets kept from all the recovery files of one load may take, each counted
// as its body and kPacketOverhead. The packets of the largest set there can be (32,768 files,
// 65,535 recovery slices) take about 33 MiB, those of the largest set we write (16,384
// portions, 32,768 recovery slices) about 14 MiB. Past it packets are dropped: that leaves out
// only packets beyond those any real set has, which a hostile file adds.
inline constexpr std::uint64_t kMaxKeptPacketBytes = std::uint64_t{64} << 20;
// A kept packet's own record and its entry among those kept.
inline constexpr std::uint64_t kPacketOverhead = sizeof(FoundPacket) + 64;

// The packets kept from the recovery files of one load: each whole packet once (the same set
// id and MD5 in several files, or twice in one, is one packet), all of them together within
// kMaxKeptPacketBytes.
class KeptPackets {
public:
    // Whether `packet` is new and fits; if so it counts as kept from now on.
    bool Take(const FoundPacket& packet);
    std::uint64_t Bytes() const { return m_bytes; }

private:
    std::set<std::pair<Md5Digest, Md5Digest>> m_seen;
    std::uint64_t m_bytes = 0;
};

// What a scan may do.
struct ScanOptions {
    // The longest recovery slice data hashed: no slice of any set whose files are here can be
    // longer. A candidate claiming more is passed over unread.
    std::uint64_t maxSliceData = kMaxSliceSize;
    // Shared by the scans of one load; without it, the scan keeps its own.
    KeptPackets* kept = nullptr;
    // Asked between pieces of work; false stops.
    std::function<bool()> keepGoing;
};

// Finds every intact packet in `source`: a packet counts only when its magic, a length that
// fits the file and is a multiple of 4, and its MD5 all agree. Damaged stretches are searched
// byte by byte for the next magic. No count or length read from the file sizes an allocation
// beyond kMaxLoadedBody or a read beyond options.maxSliceData, and the bytes hashed for
// candidates that turn out damaged are at most a fixed allowance, one slice of the largest
// size allowed and twice the bytes of the whole packets found.
std::vector<FoundPacket> ScanPackets(ByteSource& source, const ScanOptions& options = {});

}  // namespace zarnik::recovery
