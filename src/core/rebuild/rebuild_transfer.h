// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/engine/engine_context.h"
#include "core/format/sha256.h"
#include "core/io/file.h"
#include "core/rebuild/rebuild_job.h"

namespace zarnik {

// True when the bytes end with the start of the end marker (at least its first byte), as a
// last portion cut short does.
bool EndsWithCutMarker(const unsigned char* bytes, std::size_t size);

// The transfer of one rebuild: reads the data of every portion in turn into the output.
// A stored set is copied inside the kernel where the system allows it; a compressed set is
// inflated portion after portion as it is read, with no temporary file. With job.hashOutput
// every byte written to the output is hashed on its way there.
class RebuildTransfer {
public:
    RebuildTransfer(EngineContext& ctx, RebuildJob& job, File output, std::filesystem::path outputPath);
    ~RebuildTransfer();
    RebuildTransfer(const RebuildTransfer&) = delete;
    RebuildTransfer& operator=(const RebuildTransfer&) = delete;

    RebuildOutcome RunPlain();
    RebuildOutcome RunCompressed();

private:
    // Compared: the comparison that takes the data has its verdict; the rest is not needed.
    enum class Step { Ok, Failed, Cancelled, Compared };

    // Copies every portion and ends the rebuild: the outcome of the copy when it did not end
    // well, else that of Finish with the bytes the output then holds.
    RebuildOutcome CopyAndFinish(bool compressed);
    // The output must hold exactly the header's size and close without error.
    RebuildOutcome Finish(std::int64_t written);
    Step CopyPortions(bool compressed);
    Step CopyPortion(bool compressed, bool& endReached);
    // Copies the open portion of a stored set in the kernel, whole, when its length and final
    // bytes show how it ends: `handled` then, and `endReached` for the last portion. Any other
    // portion, and the rest of one the kernel stopped copying, is left to the reads, which
    // name its fault; a refusal turns the kernel copy off for good.
    Step CopyInKernel(bool& endReached, bool& handled);
    // Hands data to the output (stored sets) or to the inflater (compressed sets); shows the
    // message of a failure.
    Step Deliver(const unsigned char* data, std::size_t size, bool compressed);
    // Rebuilt data on its way out: to the comparison (job.compareWith) or the output, and to
    // the digest. False when the output failed or the comparison needs no more.
    bool Emit(const unsigned char* data, std::size_t size);
    // Writes to the output in whole steps of kWriteStep from its start (RunCompressed, unless a
    // comparison takes the data): the inflater's pieces end wherever a portion's input does, and writes that
    // start inside a page leave the output's page cache in small pieces, slower to write and to read. What
    // does not yet fill a step waits in m_carry; FlushCarry writes it at the end.
    bool WriteInSteps(const unsigned char* data, std::size_t size);
    bool FlushCarry();
    // The inflater's output: written to the output while it stays within the header's size.
    bool TakeInflated(const unsigned char* data, std::size_t size);
    Step NextPortion(bool compressed);
    void Progress(bool compressed);
    // Serves the window and reads the cancel flag: true when the rebuild is to stop.
    bool CancelNow();

    // The output could not take the data.
    void ShowWriteFailed();
    // The next portion could not be opened: why, as the verify would say it (the set ends
    // too early in `previous`, or portions are missing), or the open's own failure.
    void ShowPortionMissing(const std::filesystem::path& previous);
    // Closes everything; removes the output when asked (only a regular file is ever removed).
    // A failed or cancelled rebuild leaves no partial output.
    void CloseAll(bool removeOutput);

    EngineContext& m_ctx;
    RebuildJob& m_job;
    File m_output;
    std::filesystem::path m_outputPath;
    std::unique_ptr<InflateStream> m_inflate;
    std::unique_ptr<Sha256> m_digest;  // with job.hashOutput

    std::vector<unsigned char> m_buffer;
    // A compressed portion's held-back tail, inflated once the next portion is open.
    std::vector<unsigned char> m_pending;
    std::int64_t m_counter = 0;           // bytes read from portions
    std::int64_t m_sinkBytes = 0;         // data bytes handed to the output or the inflater
    std::int64_t m_outputBytes = 0;       // bytes written to the output
    std::int64_t m_readFromPortion = 0;   // data bytes read from the open portion
    std::int64_t m_portionDataStart = 0;  // offset of the open portion's first data byte
    std::filesystem::path m_portionPath;  // the portion being read
    // The last portion read ended with the end-marker text while a stored set still lacked
    // data, so those bytes were taken as data.
    bool m_markerTakenAsData = false;
    // The last portion read ended with the first bytes of the end marker.
    bool m_endsWithCutMarker = false;
    // The system has not refused a copy in the kernel between these two files.
    bool m_kernelCopy = true;
    // The drive of the portions is looked up once, at the second portion.
    bool m_driveKnown = false;
    bool m_removable = false;
    // Why the inflater's output stopped: more than the header's size, or a cancel.
    bool m_inflatedTooLong = false;
    bool m_inflateCancelled = false;
    // The comparison taking the data reached its verdict.
    bool m_compared = false;
    // The output is written in whole steps (a compressed set's), with what waits for one.
    bool m_inSteps = false;
    std::vector<unsigned char> m_carry;
};

}  // namespace zarnik
