// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_volumes.h"

#include <algorithm>
#include <system_error>

#include "core/recovery/par2_packets.h"
#include "core/recovery/recovery_layout.h"
#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_set.h"

namespace zarnik::recovery {

namespace fs = std::filesystem;

// Lays the recovery files of a set out on paper first, then fills them by position. Lay works out
// the file names, where each slice packet starts and where the description follows, and the
// writing methods look their offsets up there, so it has to run before them. A set written at once
// goes through Create, the separate Write calls and then Place. A set written file by file goes
// through Lay and one or more calls of WriteInTurn, which opens, fills and names the files in
// turn. Both routes name a file through PlaceOne.
std::uint64_t SlicePacketOverhead() {
    return kPacketHeaderSize + 4;
}

bool RecoveryVolumes::Create(const fs::path& folder, const std::string& base, mode_t mode,
                             std::uint32_t count, std::uint32_t perFile, std::uint64_t sliceSize) {
    Lay(base, count, perFile, sliceSize);
    return std::all_of(m_volumes.begin(), m_volumes.end(),
                       [&](Volume& volume) { return volume.file.Create(folder, mode); });
}

// `perFile` must not be 0, as it divides. The number of volumes is rounded up: 10 slices at 4 to a
// volume give (10 + 3) / 4 = 3 volumes, starting at slices 0, 4 and 8 and holding 4, 4 and 2.
void RecoveryVolumes::Lay(const std::string& base, std::uint32_t count, std::uint32_t perFile,
                          std::uint64_t sliceSize) {
    m_packetSize = SlicePacketOverhead() + sliceSize;
    const std::uint32_t volumes = (count + perFile - 1) / perFile;
    // Digits of `count`, but at least two: 99 gives 2, 100 gives 3 and 1000 gives 4.
    int digits = 2;
    for (std::uint32_t n = count; n >= 100; n /= 10) {
        ++digits;
    }
    // Emptied before the resize below, so that a repeated call starts with fresh entries instead
    // of keeping the old files.
    m_volumes.clear();
    m_sliceVolume.clear();
    m_sliceOffset.clear();
    m_volumes.resize(volumes + 1);
    // The index file holds no slices, so its descriptionAt stays 0.
    m_volumes[0].name = IndexFileName(base);
    for (std::uint32_t v = 0; v < volumes; ++v) {
        const std::uint32_t first = v * perFile;
        const std::uint32_t here = std::min(perFile, count - first);
        Volume& volume = m_volumes[v + 1];
        volume.name = VolumeFileName(base, first, here, digits);
        for (std::uint32_t k = 0; k < here; ++k) {
            m_sliceVolume.push_back(v + 1);
            m_sliceOffset.push_back(static_cast<std::int64_t>(k * m_packetSize));
        }
        // Right behind the last packet: with 2 packets of 1,000 bytes the packets start at 0 and
        // 1,000 and the description at 2,000.
        volume.descriptionAt = static_cast<std::int64_t>(here * m_packetSize);
        volume.lastSlice = first + here - 1;
    }
}

// Goes to the same offsets on a repeated call, so a text of equal size replaces the earlier one
// exactly.
bool RecoveryVolumes::WriteDescription(const std::string& description) {
    return std::all_of(m_volumes.begin(), m_volumes.end(), [&](Volume& volume) {
        return volume.file.WriteAt(description.data(), description.size(), volume.descriptionAt);
    });
}

// Leaves the packet's first SlicePacketOverhead() bytes free for WriteSliceHeader. Nothing here
// checks the range: `at` + `size` must stay within the slice, or the write runs into the next
// packet or the description.
bool RecoveryVolumes::WriteSliceData(std::uint32_t r, std::uint64_t at, const unsigned char* data,
                                     std::size_t size) {
    const std::int64_t where = m_sliceOffset[r] + static_cast<std::int64_t>(SlicePacketOverhead() + at);
    return m_volumes[m_sliceVolume[r]].file.WriteAt(data, size, where);
}

bool RecoveryVolumes::WriteSliceHeader(std::uint32_t r, const std::string& header) {
    return m_volumes[m_sliceVolume[r]].file.WriteAt(header.data(), header.size(), m_sliceOffset[r]);
}

RecoveryWriteResult RecoveryVolumes::PlaceOne(Volume& volume, const RecoveryWriteRequest& request) {
    // Without rules of the caller's, whatever is under the name now is replaced.
    const RecoveryWriteRequest::Placed placed =
        request.place ? request.place(volume.file, volume.name)
                      : volume.file.Place(volume.name, IdentityAt(request.folder / volume.name));
    switch (placed) {
        case RecoveryWriteRequest::Placed::Yes:
            return RecoveryWriteResult::Written;
        case RecoveryWriteRequest::Placed::NameTaken:
            return RecoveryWriteResult::NameTaken;
        case RecoveryWriteRequest::Placed::Failed:
            break;
    }
    return RecoveryWriteResult::WriteFailed;
}

// Stops at the first file that cannot be named; `names` then lists the ones named before it.
RecoveryWriteResult RecoveryVolumes::Place(const RecoveryWriteRequest& request,
                                           std::vector<std::string>& names) {
    names.clear();
    for (Volume& volume : m_volumes) {
        const RecoveryWriteResult placed = PlaceOne(volume, request);
        if (placed != RecoveryWriteResult::Written) {
            return placed;
        }
        names.push_back(volume.name);
    }
    if (request.place) {
        return RecoveryWriteResult::Written;
    }
    // Recovery files of an earlier set under this base name would describe portions that are
    // gone.
    for (const fs::path& path : FindRecoveryFiles(request.folder, request.base)) {
        // The search also finds the files just named, so those must be spared. A file that cannot
        // be removed does not change the result.
        if (std::find(names.begin(), names.end(), path.filename().string()) == names.end()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
    return RecoveryWriteResult::Written;
}

RecoveryWriteResult RecoveryVolumes::Open(std::size_t v, const RecoveryWriteRequest& request,
                                          const std::string& description) {
    Volume& volume = m_volumes[v];
    // The size of the finished file, as the description is its last part.
    const std::uint64_t size = static_cast<std::uint64_t>(volume.descriptionAt) + description.size();
    if (request.roomFor && !request.roomFor(volume.name, size)) {
        return RecoveryWriteResult::Cancelled;
    }
    // The description is written at the far end before any slice; the slices fill the space in
    // front of it later.
    if (!volume.file.Create(request.folder, request.mode) ||
        !volume.file.WriteAt(description.data(), description.size(), volume.descriptionAt)) {
        return RecoveryWriteResult::WriteFailed;
    }
    return RecoveryWriteResult::Written;
}

// Calls must go through the slices in ascending order without gaps. With 4 slices to a volume, a
// call for slices 0 to 5 names the first volume after slice 3 and leaves the second open; the next
// call starts at 6 and goes on in it. `names` is added to, not cleared, so it can gather the names
// over several calls.
RecoveryWriteResult RecoveryVolumes::WriteInTurn(
    const RecoveryWriteRequest& request, const std::string& description, std::uint32_t first,
    std::uint32_t count, const std::function<const unsigned char*(std::uint32_t r)>& slice,
    const Md5Digest& setId, std::vector<std::string>& names) {
    const auto finish = [&](std::size_t v) {
        const RecoveryWriteResult placed = PlaceOne(m_volumes[v], request);
        if (placed == RecoveryWriteResult::Written) {
            names.push_back(m_volumes[v].name);
            // Let go of it: its disk may be taken out of the drive next.
            m_volumes[v].file = PendingFile();
        }
        return placed;
    };
    // No slice maps to file 0, so the loop below would never reach the index file.
    if (first == 0) {
        RecoveryWriteResult done = Open(0, request, description);
        if (done == RecoveryWriteResult::Written) {
            done = finish(0);
        }
        if (done != RecoveryWriteResult::Written) {
            return done;
        }
    }
    const std::uint64_t sliceSize = m_packetSize - SlicePacketOverhead();
    for (std::uint32_t r = first; r < first + count; ++r) {
        const std::size_t v = m_sliceVolume[r];
        Volume& volume = m_volumes[v];
        // A volume left open by the previous call already has its descriptor, its room and its
        // description.
        if (volume.file.Descriptor() < 0) {
            const RecoveryWriteResult opened = Open(v, request, description);
            if (opened != RecoveryWriteResult::Written) {
                return opened;
            }
        }
        const unsigned char* data = slice(r);
        // The packet's checksum starts with what precedes the data, so the slice is fed to it
        // afterwards and the header can be built only then.
        Md5 packetMd5 = BeginSlicePacket(setId, r);
        packetMd5.Update(data, static_cast<std::size_t>(sliceSize));
        if (!WriteSliceData(r, 0, data, static_cast<std::size_t>(sliceSize)) ||
            !WriteSliceHeader(r, SlicePacketHead(sliceSize, packetMd5.Final(), setId, r))) {
            return RecoveryWriteResult::WriteFailed;
        }
        // As slices come in ascending order, the last one means that the whole volume is written,
        // even if an earlier call began it.
        if (r == volume.lastSlice) {
            const RecoveryWriteResult placed = finish(v);
            if (placed != RecoveryWriteResult::Written) {
                return placed;
            }
        }
    }
    return RecoveryWriteResult::Written;
}

}  // namespace zarnik::recovery
