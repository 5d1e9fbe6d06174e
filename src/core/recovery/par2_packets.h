// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    bool ReadAt(std::int64_t offset, void* data, std::size_t size) override;

private:
    std::string_view m_bytes;
};

// Finds every intact packet in `source`: a packet counts only when its magic, a length that
// fits the file and is a multiple of 4, and its MD5 all agree. Damaged stretches are searched
// byte by byte for the next magic. No count or length read from the file sizes an allocation
// beyond kMaxLoadedBody, and the bytes hashed for candidates that turn out damaged are bounded
// by a few times the file's size. `keepGoing` is asked between pieces of work; false stops.
std::vector<FoundPacket> ScanPackets(ByteSource& source, const std::function<bool()>& keepGoing = {});

}  // namespace zarnik::recovery
