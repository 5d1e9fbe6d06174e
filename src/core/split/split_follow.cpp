// SPDX-License-Identifier: MIT
// A plain split into portions of a fixed size knows, before its first data byte, which bytes
// every portion holds: the companion (the recovery files) may then take them as they are
// written, and need not read the portions again once they are complete.

#include <algorithm>
#include <vector>

#include "core/format/format.h"
#include "core/io/positioned_io.h"
#include "core/split/split_writer.h"

namespace zarnik {

void SplitWriter::FollowPortions() {
    m_following = false;
    if (m_job.companion == nullptr || m_job.freeSpaceMode) {
        return;
    }
    // The first portion's stub and header are in its file already. (The room they take,
    // firstPortionBytes, counts more than the stub's bytes.)
    const std::int64_t written = m_job.portion.Position();
    if (written < 0) {
        return;
    }
    std::string prefix(static_cast<std::size_t>(written), '\0');
    if (!ReadFullAt(m_job.portion.Descriptor(), prefix.data(), prefix.size(), 0)) {
        return;
    }
    // The cut the writers make, ahead of them.
    std::vector<SetCompanion::PortionSource> portions;
    const std::int64_t total = m_job.originalSize;
    std::int64_t cursor = 0;
    std::int64_t room = m_job.portionSize - m_job.firstPortionBytes;
    for (std::int64_t number = m_job.portionNumber;; ++number) {
        const CutDecision cut = DecideCut(total - cursor, room, CutWriter::Plain);
        SetCompanion::PortionSource portion;
        portion.name = PortionFileName(m_job.base, number, m_job.selfRebuildingFirst && number == 1);
        portion.sourceOffset = cursor;
        portion.sourceCount = cut.last ? total - cursor : cut.take;
        if (portions.empty()) {
            portion.prefix = prefix;
        }
        if (cut.last) {
            portion.suffix = std::string(kEndMarker);
        }
        cursor += portion.sourceCount;
        portions.push_back(std::move(portion));
        if (cut.last) {
            break;
        }
        room = m_job.portionSize;
    }
    m_following = m_job.companion->Follow(m_job.source, portions);
}

bool SplitWriter::TellWritten(std::size_t index, std::int64_t offset, std::int64_t count) {
    return !m_following || m_job.companion->Written(index, offset, count);
}

}  // namespace zarnik
