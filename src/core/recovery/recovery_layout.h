// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/recovery/md5.h"
#include "core/recovery/par2_packets.h"
#include "core/recovery/recovery_writer.h"

namespace zarnik::recovery {

// A file the recovery data protects, while its recovery files are made.
struct InputFile {
    std::string name;
    std::uint64_t length = 0;
    Md5Digest md5{};
    Md5Digest md5First16k{};
    Md5Digest id{};
    std::vector<SliceCheck> slices;
};

// The shape of a set's recovery data. It follows from the files' names, lengths and first
// bytes alone: the slice size, the order of the files in the main packet (which numbers the
// input slices and so fixes every slice's constant), and the size of the description.
struct RecoveryLayout {
    std::uint64_t sliceSize = 0;
    std::vector<std::size_t> order;  // indices into the files, in main-packet order
    std::size_t descriptionSize = 0;
    Md5Digest setId{};  // the MD5 of the main packet
};

// Gives each file its id and works out the layout and the report's counts. Written with no
// recovery slices means there is nothing to write; TooManyPortions when the set has too many
// files or a recovery file could not hold one slice beside the description.
RecoveryWriteResult PlanRecovery(const RecoveryWriteRequest& request, std::vector<InputFile>& files,
                                 RecoveryLayout& layout, RecoveryWriteReport& report);

// The description packets (main, each file's description and slice checksums, creator), and
// the set's id that they carry.
std::string DescriptionOf(const std::vector<InputFile>& files, const RecoveryLayout& layout,
                          const std::string& creator, Md5Digest& setId);

// The MD5 of recovery slice r's packet, begun over what precedes its data (set id, type,
// exponent); and the packet's header and exponent once the MD5 is whole.
Md5 BeginSlicePacket(const Md5Digest& setId, std::uint32_t r);
std::string SlicePacketHead(std::uint64_t sliceSize, const Md5Digest& packetMd5, const Md5Digest& setId,
                            std::uint32_t r);

// The input slices in main-packet order: the file of each, its index there and the log of
// its constant.
struct InputSlice {
    std::size_t file;
    std::uint32_t index;
    std::uint32_t constantLog;
};
std::vector<InputSlice> InputSlices(const std::vector<InputFile>& files, const RecoveryLayout& layout);

}  // namespace zarnik::recovery
