// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/file.h"
#include "core/recovery/md5.h"
#include "core/recovery/par2_packets.h"

namespace zarnik::recovery {

// A file the recovery data protects, as the recovery files describe it.
struct ProtectedFile {
    Md5Digest id{};
    Md5Digest md5{};
    Md5Digest md5First16k{};
    std::uint64_t length = 0;
    std::string name;  // as stored: a bare name for the files we write
    std::vector<SliceCheck> slices;
    std::uint32_t firstSlice = 0;  // index of its first slice among all input slices
};

// A recovery slice whose packet is whole: where its data lies.
struct RecoverySliceRef {
    std::uint32_t exponent = 0;
    std::filesystem::path file;
    std::int64_t offset = 0;
};

// The recovery data of one set, gathered from all of its recovery files.
struct RecoverySet {
    Md5Digest setId{};
    std::uint64_t sliceSize = 0;
    std::vector<ProtectedFile> files;      // in the main packet's order: the order of the constants
    std::vector<RecoverySliceRef> slices;  // one per exponent, ascending
    std::vector<std::filesystem::path> recoveryFiles;
    std::string creator;

    std::uint32_t InputSlices() const;
};

enum class RecoveryLoad {
    None,  // no recovery file of the set lies in the folder
    Ok,
    Unusable,  // recovery files lie there, but no whole description of a set is in them
};

// The recovery files of the set whose portion base name (ending with a dot) is `base`:
// base + "par2" and base + "vol…+….par2" / "vol…-….par2", exactly so spelled.
std::vector<std::filesystem::path> FindRecoveryFiles(const std::filesystem::path& folder,
                                                     std::string_view base);

// What one load read and kept.
struct LoadStats {
    std::uint32_t filesRead = 0;  // distinct files scanned: links to one file count once
    std::uint64_t bytesRead = 0;
    std::uint64_t keptBytes = 0;  // of the packets kept (KeptPackets)
    bool stopped = false;         // `keepGoing` said stop: the load is then Unusable
};

// Reads every recovery file of the set once (by device and inode: links to one file are one
// file) and gathers the packets of one recovery set: the one whose main packet lies in
// base + "par2", else the one with the most recovery slices. Packets of another set, damaged
// packets and descriptions that contradict each other are left out. A description is usable
// only when every file of the main packet has its description and slice checksums, the slice
// counts fit the lengths, the set has at most 32,768 slices, and its slice size is no larger
// than the largest file here it could describe: the largest of its described files present
// (a real size, rounded up to a multiple of 4), or when none is, the largest recovery file.
// No recovery slice longer than the largest portion of `base` here is read (when there is no
// portion, than the largest recovery file). `keepGoing` is asked between pieces of work.
RecoveryLoad LoadRecoverySet(const std::filesystem::path& folder, std::string_view base, RecoverySet& set,
                             const std::function<bool()>& keepGoing = {}, LoadStats* stats = nullptr);

// The names of the files one recovery file describes (its intact file description packets),
// read from that file alone: enough to tell which set an index file belongs to without
// reading the set's volumes.
std::vector<std::string> DescribedFileNames(File& file);

// The same with each file's length as described there, and the slice size of its main packet
// (0 when it has none) in `sliceSize` when given.
struct DescribedFile {
    std::string name;
    std::uint64_t length = 0;
};
std::vector<DescribedFile> DescribedFiles(File& file, std::uint64_t* sliceSize = nullptr);

// The same from packets already found (the fuzzer's way in); `file` is where they lie.
struct PacketsOfFile {
    std::filesystem::path file;
    std::vector<FoundPacket> packets;
    bool preferred = false;  // base + "par2"
};
// A set whose descriptions contradict each other (one name under two file ids, one id with two
// different descriptions or slice checksums, a main packet naming one id twice) is damaged:
// Unusable. So is one whose slice size is above `maxSliceSize`.
RecoveryLoad AssembleRecoverySet(const std::vector<PacketsOfFile>& packets, RecoverySet& set,
                                 std::uint64_t maxSliceSize = kMaxSliceSize);

// Whether `name` is a bare file name that the repair may write: not empty, not "." or "..",
// without a separator or NUL.
bool IsBareName(std::string_view name);

}  // namespace zarnik::recovery
