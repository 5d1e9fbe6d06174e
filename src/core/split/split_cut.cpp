// SPDX-License-Identifier: MIT
#include "core/split/split_cut.h"

#include <algorithm>

#include "core/format/format.h"

namespace zarnik {
namespace {

// How many whole blocks the transfer step copies before its end test: it copies while the
// room exceeds one block and more than one block of data lies beyond the cursor.
std::int64_t BlocksBefore(std::int64_t amount) {
    return amount > kTransferBlock ? (amount - 1) / kTransferBlock : 0;
}

}  // namespace

CutDecision TransferCut(std::int64_t remaining, std::int64_t room, CutWriter writer) {
    room = std::max<std::int64_t>(room, 0);
    const bool step = writer == CutWriter::Plain ? remaining > room : remaining > kTransferBlock;
    if (!step) {
        return {true, remaining};
    }
    const std::int64_t blocks = std::min(BlocksBefore(room), BlocksBefore(remaining));
    const std::int64_t roomLeft = room - blocks * kTransferBlock;
    const std::int64_t dataLeft = remaining - blocks * kTransferBlock;
    // Less than a block left, or exactly one while the room is larger: the rest stays in
    // this portion, which may then exceed its room by less than one block.
    if (dataLeft < kTransferBlock || (dataLeft == kTransferBlock && roomLeft > kTransferBlock)) {
        return {true, remaining};
    }
    return {false, room};
}

std::int64_t LastPortionKeeps(std::int64_t remaining, std::int64_t room) {
    room = std::max<std::int64_t>(room, 0);
    if (remaining + kEndMarkerLength <= room) {
        return remaining;
    }
    // All the data fits but the marker does not: rather than a portion of the marker alone,
    // the last data byte goes with it.
    const std::int64_t keep = remaining > room ? room : remaining - 1;
    return keep > 0 ? keep : remaining;
}

CutDecision DecideCut(std::int64_t remaining, std::int64_t room, CutWriter writer) {
    const CutDecision step = TransferCut(remaining, room, writer);
    if (!step.last) {
        return step;
    }
    const std::int64_t keep = LastPortionKeeps(remaining, room);
    return keep == remaining ? step : CutDecision{false, keep};
}

std::int64_t CompressedCutThreshold(std::int64_t room) {
    room = std::max<std::int64_t>(room, 0);
    if (room <= kTransferBlock) {
        return kTransferBlock + 1;
    }
    // The room rounded up to whole blocks: with less data the rest stays in this portion.
    return (room + kTransferBlock - 1) / kTransferBlock * kTransferBlock;
}

}  // namespace zarnik
