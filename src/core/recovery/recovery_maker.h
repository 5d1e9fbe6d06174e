// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/io/file.h"
#include "core/recovery/recovery_accumulator.h"
#include "core/recovery/recovery_writer.h"
#include "core/split/set_companion.h"

namespace zarnik::recovery {

// The recovery files of one split's set, made in whichever of three ways the split allows; the
// files come out the same whichever way makes them:
//  - from the portions' bytes as they are written (Follow, then Written for every range), where
//    the split says before its first data byte which bytes each portion holds: the source is
//    read again just behind the copy, from the page cache, and no portion is read back;
//  - from the finished portions, read again (Write, when the writes were not followed whole);
//  - for portions that cannot be read back (on several disks, or moved away to make room),
//    from the data stream the split gives again, once for each window of the recovery slices
//    that fits the memory (WriteReplayed).
// Each request says what the set is and how a file is named and placed: the caller keeps the
// rules of its set.
class RecoveryMaker {
public:
    using PortionSource = SetCompanion::PortionSource;
    // Gives the data stream from its start to the sink; false when it stopped or was not the
    // stream the portions hold.
    using Replay = std::function<bool(const ByteSink& sink)>;
    // Told the work done out of the total; false stops the job.
    using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

    // Before the first data byte of a split that knows what each portion holds: lays the set
    // out (request: its base, portion size and amount; the names are the portions'). False
    // when the bytes cannot be taken in one pass: Write then reads the finished portions.
    bool Follow(File& source, const std::vector<PortionSource>& portions,
                const RecoveryWriteRequest& request);
    // Source bytes [offset, offset + count) of portion `index` are in their portion: they are
    // read again from the source and taken. False when the source could not give them.
    bool Written(std::size_t index, std::int64_t offset, std::int64_t count);

    // Writes the recovery files of the portions request.names in request.folder: from the
    // bytes followed when they are those portions' whole, else from the finished portions.
    RecoveryWriteResult Write(const RecoveryWriteRequest& request, RecoveryWriteReport& report);
    // Writes, file by file (request.roomFor), the recovery files of portions that cannot be
    // read back: from the bytes followed when they are whole, else from `replay`, for the
    // portions `portions` says the stream's ranges of (one for each of request.names).
    // `progress` is told the bytes replayed out of those of every window.
    RecoveryWriteResult WriteReplayed(const RecoveryWriteRequest& request,
                                      const std::vector<PortionSource>& portions, const Replay& replay,
                                      const Progress& progress, RecoveryWriteReport& report);

    // Whether the files were made from the bytes as they were written (no second read).
    bool MadeInOnePass() const { return m_onePass; }
    // After WriteReplayed: the replayed stream stopped, or was not the one the portions hold
    // (a cancel, or a source that changed since); the result then says ReadFailed.
    bool StreamStopped() const { return m_streamStopped; }

private:
    // Whether the bytes followed are whole and those of the portions `names`.
    bool FollowedWhole(const std::vector<std::string>& names) const;
    RecoveryWriteResult Replayed(const RecoveryWriteRequest& request,
                                 const std::vector<PortionSource>& portions, const Replay& replay,
                                 const Progress& progress, RecoveryWriteReport& report);

    File* m_source = nullptr;
    std::vector<PortionSource> m_portions;
    std::unique_ptr<RecoveryAccumulator> m_accumulator;
    bool m_onePass = false;
    bool m_streamStopped = false;
};

}  // namespace zarnik::recovery
