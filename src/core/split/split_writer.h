// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/engine/engine_messages.h"
#include "core/split/companion_feed.h"
#include "core/split/split_cut.h"
#include "core/split/split_io.h"
#include "core/split/split_job.h"

namespace zarnik {

// What a split's bars show of `part` done of `whole`: on a scale of a hundred, rounded.
inline std::int64_t RoundedPercent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? (part * 100 + whole / 2) / whole : 0;
}

// The space loop of the driver and of every later portion: while the destination has less
// free space than the portion size, ask (Continue, Cancel, and Erase Disk on removable drives
// only). False when the user cancelled.
bool MakeRoom(SplitJob& job);
// The same for a file of `size` bytes.
bool MakeRoom(SplitJob& job, std::int64_t size);

// A later disk's clash: false when the person cancelled.
bool SettleLaterDiskClash(SplitJob& job, const std::filesystem::path& path);

// Closes the portion and removes every file this split created (on this disk) that is still
// the same file.
void RemoveCreatedPortions(SplitJob& job);

// The portion sequence every way of writing a split shares: the cut rule, the start of each
// next portion, the end marker, the checksum file, the companion's files and the success
// message; every failure is shown here, once, and leaves none of the files the split wrote.
// It writes a plain split itself; the other writers (CompressedSplit, PlainParallelSplit,
// SealedSplit, SealedParallelSplit) produce the bytes after the first portion's header and
// work through its services.
class SplitWriter {
public:
    explicit SplitWriter(SplitJob& job);

    // The data comes straight from the source: the bytes are those a staged copy would give.
    // Portions of a fixed size are copied side by side on the request's threads; the bytes
    // are the same for any number of them.
    void WritePlain();

    // What the writers of each mode work through: the job, the companion's feed, the bars,
    // the step from one portion to the next and the split's end, however it comes.
    SplitJob& Job() { return m_job; }
    CompanionFeed& Feed() { return m_feed; }
    void Progress(std::int64_t bar1, std::int64_t bar2, std::int64_t counter);
    // The portion just written is complete: closes it, takes its digest and starts the next.
    // Its room is the portion size, or in free-space mode what the disk has once the empty
    // file exists.
    enum class NextPortion { Started, CloseFailed, Refused };
    NextPortion CloseAndStartNextPortion(std::int64_t& room);
    bool StartNextPortion();
    // The set is complete: the checksum file, the older set's leftovers, then success.
    void FinishSplit();
    void StopAtPrompt();
    void CancelPortion();
    // Removes every file this split wrote, then shows the failure `id`.
    void Fail(EngineMessage id);
    void FailToWrite();

private:
    void Cut(File& data, std::int64_t total, CutWriter writer);
    bool CopyData(File& data, std::int64_t total, std::int64_t& cursor, std::int64_t count);
    // The copy of a split with the checksum file option: through the digests' buffers in
    // user space, so that the bytes are hashed as they pass.
    CopyStatus CopyHashed(File& in, std::int64_t offset, File& out, std::int64_t count);
    // The portion just closed is complete: its digest is taken under its name.
    void EndPortionDigest();
    // NAME.sha256 beside the last portion; false (shown, or error 31 left for the command)
    // when it could not be written, and the split's files are gone.
    bool WriteChecksums();
    // The companion's files beside the last portion; false when they were not made, and the
    // split's files are gone (a cancel shown here, a failure left for the command).
    bool WriteCompanion();
    // Removes every file this split wrote; the command says "Operation Cancelled".
    void Cancel();
    bool HeaderReadsBack();

    SplitJob& m_job;
    RangeCopier m_copier;
    CompanionFeed m_feed;
};

}  // namespace zarnik
