// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_volumes.h"

#include <algorithm>
#include <system_error>

#include "core/recovery/par2_packets.h"
#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_set.h"

namespace zarnik::recovery {

namespace fs = std::filesystem;

std::uint64_t SlicePacketOverhead() {
    return kPacketHeaderSize + 4;
}

bool RecoveryVolumes::Create(const fs::path& folder, const std::string& base, mode_t mode,
                             std::uint32_t count, std::uint32_t perFile, std::uint64_t sliceSize) {
    m_packetSize = SlicePacketOverhead() + sliceSize;
    const std::uint32_t volumes = (count + perFile - 1) / perFile;
    int digits = 2;
    for (std::uint32_t n = count; n >= 100; n /= 10) {
        ++digits;
    }
    m_volumes.resize(volumes + 1);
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
        volume.descriptionAt = static_cast<std::int64_t>(here * m_packetSize);
    }
    return std::all_of(m_volumes.begin(), m_volumes.end(),
                       [&](Volume& volume) { return volume.file.Create(folder, mode); });
}

bool RecoveryVolumes::WriteDescription(const std::string& description) {
    return std::all_of(m_volumes.begin(), m_volumes.end(), [&](Volume& volume) {
        return volume.file.WriteAt(description.data(), description.size(), volume.descriptionAt);
    });
}

bool RecoveryVolumes::WriteSliceData(std::uint32_t r, std::uint64_t at, const unsigned char* data,
                                     std::size_t size) {
    const std::int64_t where = m_sliceOffset[r] + static_cast<std::int64_t>(SlicePacketOverhead() + at);
    return m_volumes[m_sliceVolume[r]].file.WriteAt(data, size, where);
}

bool RecoveryVolumes::WriteSliceHeader(std::uint32_t r, const std::string& header) {
    return m_volumes[m_sliceVolume[r]].file.WriteAt(header.data(), header.size(), m_sliceOffset[r]);
}

RecoveryWriteResult RecoveryVolumes::Place(const RecoveryWriteRequest& request,
                                           std::vector<std::string>& names) {
    names.clear();
    for (Volume& volume : m_volumes) {
        if (request.place) {
            switch (request.place(volume.file, volume.name)) {
                case RecoveryWriteRequest::Placed::Yes:
                    break;
                case RecoveryWriteRequest::Placed::NameTaken:
                    return RecoveryWriteResult::NameTaken;
                case RecoveryWriteRequest::Placed::Failed:
                    return RecoveryWriteResult::WriteFailed;
            }
        } else if (!volume.file.Place(volume.name, true)) {
            return RecoveryWriteResult::WriteFailed;
        }
        names.push_back(volume.name);
    }
    if (request.place) {
        return RecoveryWriteResult::Written;
    }
    // Recovery files of an earlier set under this base name would describe portions that are
    // gone.
    for (const fs::path& path : FindRecoveryFiles(request.folder, request.base)) {
        if (std::find(names.begin(), names.end(), path.filename().string()) == names.end()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
    return RecoveryWriteResult::Written;
}

}  // namespace zarnik::recovery
