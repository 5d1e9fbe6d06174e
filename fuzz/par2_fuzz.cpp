// SPDX-License-Identifier: MIT
// The recovery files' packet reader on any bytes a recovery file may hold: every packet it
// finds lies inside the input, is the packet our writer makes of the same fields, is kept once
// and within the bounds the loader gives (a slice bound taken from the input's last byte, the
// memory budget), and a recovery set assembled from them holds together (slice counts that fit
// the lengths, at most 32,768 slices, one recovery slice per exponent, each of the slice size,
// a slice size within the input, one id per name).

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/recovery/gf16.h"
#include "core/recovery/par2_packets.h"
#include "core/recovery/recovery_set.h"
#include "fuzz_support.h"

using namespace zarnik;
using namespace zarnik::recovery;

namespace {

std::string_view TypeOf(PacketKind kind, std::string_view bytes, std::int64_t offset) {
    switch (kind) {
        case PacketKind::Main:
            return kMainType;
        case PacketKind::FileDesc:
            return kFileDescType;
        case PacketKind::SliceChecksum:
            return kSliceChecksumType;
        case PacketKind::RecoverySlice:
            return kRecoverySliceType;
        case PacketKind::Creator:
            return kCreatorType;
        case PacketKind::Other:
            break;
    }
    return bytes.substr(static_cast<std::size_t>(offset) + 48, 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemorySource source(bytes);
    KeptPackets kept;
    ScanOptions options;
    options.kept = &kept;
    // As a load bounds slices by the largest portion beside it: here by some size up to the input's.
    options.maxSliceData =
        size == 0 || data[size - 1] == 0xFF ? kMaxSliceSize : std::uint64_t{data[size - 1]} * 16;
    const std::vector<FoundPacket> packets = ScanPackets(source, options);
    FUZZ_CHECK(kept.Bytes() <= kMaxKeptPacketBytes);
    std::set<std::pair<Md5Digest, Md5Digest>> seen;
    std::int64_t end = 0;
    for (const FoundPacket& packet : packets) {
        FUZZ_CHECK(seen.emplace(packet.setId, packet.md5).second);
        FUZZ_CHECK(packet.kind != PacketKind::RecoverySlice || packet.dataLength <= options.maxSliceData);
        FUZZ_CHECK(packet.offset >= end);
        FUZZ_CHECK(packet.length >= kPacketHeaderSize && packet.length % 4 == 0);
        FUZZ_CHECK(packet.length <= size - static_cast<std::size_t>(packet.offset));
        end = packet.offset + static_cast<std::int64_t>(packet.length);
        const std::string_view whole = bytes.substr(static_cast<std::size_t>(packet.offset), packet.length);
        if (packet.kind == PacketKind::RecoverySlice) {
            FUZZ_CHECK(packet.dataOffset + static_cast<std::int64_t>(packet.dataLength) == end);
            FUZZ_CHECK(packet.body.empty());
        } else {
            FUZZ_CHECK(packet.body.size() + kPacketHeaderSize == packet.length);
            // A packet that passed its MD5 is exactly what the writer makes of its fields.
            FUZZ_CHECK(MakePacket(packet.setId, TypeOf(packet.kind, bytes, packet.offset), packet.body) ==
                       whole);
        }
    }
    RecoverySet set;
    const std::vector<PacketsOfFile> files{{"NAME.par2", packets, true}};
    // With none of its files present, a set's slice size is bounded by its recovery file's size.
    if (AssembleRecoverySet(files, set, size) == RecoveryLoad::Ok) {
        FUZZ_CHECK(set.sliceSize > 0 && set.sliceSize % 4 == 0 && set.sliceSize <= size);
        std::set<std::string> names;
        std::set<Md5Digest> ids;
        for (const ProtectedFile& file : set.files) {
            FUZZ_CHECK(names.insert(file.name).second && ids.insert(file.id).second);
        }
        FUZZ_CHECK(!set.files.empty() && set.InputSlices() <= kMaxInputSlices);
        std::uint64_t first = 0;
        for (const ProtectedFile& file : set.files) {
            FUZZ_CHECK(file.firstSlice == first);
            FUZZ_CHECK(file.slices.size() == (file.length + set.sliceSize - 1) / set.sliceSize);
            first += file.slices.size();
        }
        std::set<std::uint32_t> exponents;
        for (const RecoverySliceRef& slice : set.slices) {
            FUZZ_CHECK(slice.exponent < 65535 && exponents.insert(slice.exponent).second);
            FUZZ_CHECK(slice.offset >= 0 && static_cast<std::uint64_t>(slice.offset) + set.sliceSize <= size);
        }
    }
    return 0;
}
