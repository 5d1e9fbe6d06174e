// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/recovery/md5.h"
#include "core/recovery/pending_file.h"
#include "core/recovery/recovery_writer.h"

namespace zarnik::recovery {

// The recovery files of one set while they are written: the index file (the description
// alone) and the volumes, each holding its recovery slice packets followed by the description
// again. The files stay unnamed until every one is whole, so that a failed job leaves none.
class RecoveryVolumes {
public:
    // Lays out `count` recovery slices of `sliceSize` bytes, `perFile` to a volume, and
    // creates the files unnamed in `folder`.
    bool Create(const std::filesystem::path& folder, const std::string& base, mode_t mode,
                std::uint32_t count, std::uint32_t perFile, std::uint64_t sliceSize);
    // Lays the files out as Create does, but creates none: a set written file by file
    // (WriteInTurn) may need another disk for each.
    void Lay(const std::string& base, std::uint32_t count, std::uint32_t perFile, std::uint64_t sliceSize);
    // The description, behind the slices of every file (its size as laid out).
    bool WriteDescription(const std::string& description);
    // `size` bytes of recovery slice r's data from `at` within the slice.
    bool WriteSliceData(std::uint32_t r, std::uint64_t at, const unsigned char* data, std::size_t size);
    // Recovery slice r's packet header and exponent, once its data is whole.
    bool WriteSliceHeader(std::uint32_t r, const std::string& header);
    // Names every file, through the request's `place` when it has one; else a file under the
    // name is replaced and the base's stale recovery files are removed. The names, the index
    // file first, go to `names`.
    RecoveryWriteResult Place(const RecoveryWriteRequest& request, std::vector<std::string>& names);

    // File by file, for recovery slices [first, first + count) whose data `slice` gives: each
    // file is made room for through the request's `roomFor` just before it is created, written
    // whole and named through `place`, and let go before the next is begun. A file whose
    // slices run on past `count` stays open for the next call. The index file comes first,
    // with the call for slice 0. Names placed go to `names`.
    RecoveryWriteResult WriteInTurn(const RecoveryWriteRequest& request, const std::string& description,
                                    std::uint32_t first, std::uint32_t count,
                                    const std::function<const unsigned char*(std::uint32_t r)>& slice,
                                    const Md5Digest& setId, std::vector<std::string>& names);

private:
    struct Volume {
        PendingFile file;
        std::string name;
        std::int64_t descriptionAt = 0;
        std::uint32_t lastSlice = 0;  // of a volume: the exponent of its last slice
    };
    RecoveryWriteResult PlaceOne(Volume& volume, const RecoveryWriteRequest& request);
    // Makes room for volume v, creates it and writes the description behind its slices.
    RecoveryWriteResult Open(std::size_t v, const RecoveryWriteRequest& request,
                             const std::string& description);

    std::vector<Volume> m_volumes;  // the index file first
    std::uint64_t m_packetSize = 0;
    // For recovery slice r: its volume and where its packet starts there.
    std::vector<std::size_t> m_sliceVolume;
    std::vector<std::int64_t> m_sliceOffset;
};

// The bytes a recovery slice packet adds to its slice's data: the header and the exponent.
std::uint64_t SlicePacketOverhead();

}  // namespace zarnik::recovery
