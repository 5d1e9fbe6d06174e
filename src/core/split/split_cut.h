// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zarnik {

// The cut rule of the split-file format, decided in steps of one transfer block.
inline constexpr std::int64_t kTransferBlock = 32768;

// Which writer asks: the plain writer cuts only when the unplaced data exceeds the room of the
// current portion; the compressed writer whenever more than one block is left. The two differ
// when exactly `room` bytes (more than one block) remain: the plain writer finishes in the
// current portion, the compressed writer fills it and starts one that holds only the marker.
enum class CutWriter { Plain, Compressed };

// What the current portion gets: either exactly `take` data bytes, after which it is closed
// and the next portion is started, or (last) all remaining data and the end marker.
struct CutDecision {
    bool last = false;
    std::int64_t take = 0;
};

// `remaining` = data stream bytes not yet placed (T - cursor); `room` = the data bytes the
// current portion may take (a negative room counts as none). The transfer step alone: the
// portion it leaves open as the last may exceed its room by less than one block, and the
// marker comes on top.
CutDecision TransferCut(std::int64_t remaining, std::int64_t room, CutWriter writer);

// The data bytes a portion that would be the last keeps so that it stays within its room:
// all `remaining` bytes when they fit with the end marker; otherwise exactly `room`, or one
// byte less than all when the next portion would hold the marker alone. The rest and the
// marker then go into one more portion. A cut that would leave this portion no data is not
// made: only a disk with less room than the marker gets there (free-space mode), and the next
// portion would meet the same.
std::int64_t LastPortionKeeps(std::int64_t remaining, std::int64_t room);

// The cut rule as the writers apply it: the transfer step, and a last portion that would not
// fit with its marker cut once more by LastPortionKeeps.
CutDecision DecideCut(std::int64_t remaining, std::int64_t room, CutWriter writer);

// The compressed writer's cut, for a stream whose length is not known yet: the current
// portion (data room `room`) is not the last by the transfer step exactly when at least this
// many data stream bytes remain from its start; it then takes `room` bytes. The threshold
// lies less than one block beyond the room (at most one block and a byte when the room is a
// block or less), so a writer that streams holds back at most that much before it can decide.
std::int64_t CompressedCutThreshold(std::int64_t room);

}  // namespace zarnik
