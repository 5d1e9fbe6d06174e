// SPDX-License-Identifier: MIT
#include "core/rebuild/rebuild_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/engine/engine_messages.h"
#include "core/engine/progress.h"
#include "core/rebuild/compare_engine.h"
#include "core/verify/verify_engine.h"

namespace zarnik {
namespace {

// Reads are large for speed; cancel (the button or a signal) is read after each of them, so
// a rebuild stops within one read however large a portion is.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
// A compressed set's output is written in whole steps of this size from its start.
constexpr std::size_t kWriteStep = std::size_t{1} << 17;
constexpr std::size_t kMarkerSize = static_cast<std::size_t>(kEndMarkerLength);

// The most data a set may hold, markers included. A stored set holds exactly the header's
// size and the end marker. Deflate never grows its input by more than a few bytes per
// block; one part in 64 and a megabyte is far above that, and still bounds the reading of
// a set whose portion never ends.
std::int64_t DataLimit(std::int64_t originalSize, bool compressed) {
    if (!compressed) {
        return originalSize + kEndMarkerLength;
    }
    return originalSize + originalSize / 64 + (std::int64_t{1} << 20);
}

}  // namespace

bool EndsWithCutMarker(const unsigned char* bytes, std::size_t size) {
    for (std::size_t length = std::min(size, kMarkerSize - 1); length > 0; --length) {
        if (std::memcmp(bytes + size - length, kEndMarker.data(), length) == 0) {
            return true;
        }
    }
    return false;
}

RebuildTransfer::RebuildTransfer(EngineContext& ctx, RebuildJob& job, File output,
                                 std::filesystem::path outputPath)
    : m_ctx(ctx), m_job(job), m_output(std::move(output)), m_outputPath(std::move(outputPath)) {
    // Room for the held-back tail of the previous read in front of each new read.
    m_buffer.resize(kReadSize + kMarkerSize);
    m_portionDataStart = m_job.firstDataOffset;
    m_portionPath = m_job.firstPortionPath;
    if (m_job.hashOutput) {
        // A copy inside the kernel never shows the bytes: they are read and written here.
        m_digest = std::make_unique<Sha256>();
        m_kernelCopy = false;
    }
    if (m_job.compareWith) {
        // A comparison sees every byte, and has no output to copy into.
        m_kernelCopy = false;
    }
}

RebuildTransfer::~RebuildTransfer() = default;

void RebuildTransfer::ShowWriteFailed() {
    // The output has no name of its own yet: the one it is to take says which file failed.
    m_ctx.host.NoteFailureCause(m_job.outputName, m_output.Error());
    ShowMessage(m_ctx, EngineMessage::RebuiltNotWritten);
}

bool RebuildTransfer::Emit(const unsigned char* data, std::size_t size) {
    if (m_job.compareWith) {
        if (!m_job.compareWith->Take(data, size)) {
            m_compared = true;
            return false;
        }
    } else if (m_inSteps ? !WriteInSteps(data, size) : !m_output.Write(data, size)) {
        return false;
    }
    if (m_digest) {
        m_digest->Update(data, size);
    }
    return true;
}

bool RebuildTransfer::WriteInSteps(const unsigned char* data, std::size_t size) {
    if (!m_carry.empty()) {
        const std::size_t need = kWriteStep - m_carry.size();
        if (size < need) {
            m_carry.insert(m_carry.end(), data, data + size);
            return true;
        }
        // The waiting bytes and the start of these make one whole step.
        if (!m_output.Write(m_carry.data(), m_carry.size(), data, need)) {
            return false;
        }
        m_carry.clear();
        data += need;
        size -= need;
    }
    const std::size_t whole = size - size % kWriteStep;
    if (whole > 0 && !m_output.Write(data, whole)) {
        return false;
    }
    m_carry.assign(data + whole, data + size);
    return true;
}

bool RebuildTransfer::FlushCarry() {
    if (m_carry.empty()) {
        return true;
    }
    const bool written = m_output.Write(m_carry.data(), m_carry.size());
    m_carry.clear();
    return written;
}

bool RebuildTransfer::CancelNow() {
    m_ctx.host.Pump();
    return m_ctx.host.CancelRequested();
}

void RebuildTransfer::CloseAll(bool removeOutput) {
    m_job.portion.Close();
    m_output.Close();
    std::error_code ec;
    // A device given as the output (a terminal, /dev/null) is never removed, and nothing is
    // when the caller keeps the output's name (or its lack of one) to itself.
    if (removeOutput && !m_outputPath.empty() && std::filesystem::is_regular_file(m_outputPath, ec)) {
        std::filesystem::remove(m_outputPath, ec);
    }
}

void RebuildTransfer::Progress(bool compressed) {
    WorkProgress& work = m_ctx.work;
    work.bytes = m_counter;
    if (compressed) {
        work.portionDone = m_portionDataStart + m_readFromPortion;
        work.done = m_outputBytes;
        m_ctx.Report();
    } else {
        ReportPercent(m_ctx, m_sinkBytes, m_job.header.originalSize, m_readFromPortion,
                      m_job.firstPortionSize, m_job.portionNumber);
    }
}

bool RebuildTransfer::TakeInflated(const unsigned char* data, std::size_t size) {
    if (m_outputBytes + static_cast<std::int64_t>(size) > m_job.header.originalSize) {
        m_inflatedTooLong = true;
        return false;
    }
    if (!Emit(data, size)) {
        return false;
    }
    m_outputBytes += static_cast<std::int64_t>(size);
    m_ctx.work.done = m_outputBytes;
    m_ctx.Report();
    // Data that inflates far beyond its size is still cancelled within one output block.
    if (CancelNow()) {
        m_inflateCancelled = true;
        return false;
    }
    return true;
}

RebuildTransfer::Step RebuildTransfer::Deliver(const unsigned char* data, std::size_t size, bool compressed) {
    if (size == 0) {
        return Step::Ok;
    }
    if (!compressed) {
        if (!Emit(data, size)) {
            if (m_compared) {
                return Step::Compared;
            }
            ShowWriteFailed();
            return Step::Failed;
        }
        m_sinkBytes += static_cast<std::int64_t>(size);
        return Step::Ok;
    }
    switch (m_inflate->Feed(data, size)) {
        case InflateStream::Status::Ok:
            m_sinkBytes += static_cast<std::int64_t>(size);
            return Step::Ok;
        case InflateStream::Status::SinkFailed:
            if (m_inflateCancelled) {
                return Step::Cancelled;
            }
            if (m_compared) {
                return Step::Compared;
            }
            if (m_inflatedTooLong) {
                // The stream holds more than the header's size: this is not the original file.
                ShowMessage(m_ctx, EngineMessage::DataDamaged);
            } else {
                ShowWriteFailed();
            }
            return Step::Failed;
        case InflateStream::Status::DataError:
            // Invalid data, a check value that differs, or bytes after the stream's end.
            ShowMessage(m_ctx, EngineMessage::DataDamagedAt, AtPortionDetail(m_ctx, m_portionPath));
            return Step::Failed;
    }
    return Step::Failed;
}

// Reads the open portion to its end. The last 19 bytes read are always held back: only at
// the very end of the portion file does it show whether they are the end marker, however
// the reads fell. No more is read than the set may hold.
RebuildTransfer::Step RebuildTransfer::CopyPortion(bool compressed, bool& endReached) {
    if (!m_pending.empty()) {
        const Step step = Deliver(m_pending.data(), m_pending.size(), compressed);
        m_pending.clear();
        if (step != Step::Ok) {
            return step;
        }
    }
    if (!compressed && m_kernelCopy) {
        bool handled = false;
        if (const Step step = CopyInKernel(endReached, handled); step != Step::Ok || handled) {
            return step;
        }
    }
    unsigned char* buffer = m_buffer.data();
    const std::int64_t limit = DataLimit(m_job.header.originalSize, compressed);
    std::size_t held = 0;
    for (;;) {
        // One byte beyond the limit is enough to know that the set holds too much.
        const std::int64_t room = limit - m_sinkBytes - static_cast<std::int64_t>(held) + 1;
        const std::size_t want =
            room < static_cast<std::int64_t>(kReadSize) ? static_cast<std::size_t>(room) : kReadSize;
        const std::int64_t n = m_job.portion.Read(buffer + held, want);
        if (n < 0) {
            m_ctx.host.NoteFailureCause({}, m_job.portion.Error());
            ShowMessage(m_ctx, EngineMessage::PortionEndedEarlyAt, AtPortionDetail(m_ctx, m_portionPath));
            return Step::Failed;
        }
        if (n == 0) {
            break;
        }
        m_counter += n;
        m_readFromPortion += n;
        const std::size_t total = held + static_cast<std::size_t>(n);
        if (m_sinkBytes + static_cast<std::int64_t>(total) > limit) {
            // More data than the header allows: this is not the original file.
            ShowMessage(m_ctx, EngineMessage::DataDamagedAt, AtPortionDetail(m_ctx, m_portionPath));
            return Step::Failed;
        }
        const std::size_t keep = total < kMarkerSize ? total : kMarkerSize;
        const std::size_t write = total - keep;
        if (const Step step = Deliver(buffer, write, compressed); step != Step::Ok) {
            return step;
        }
        std::memmove(buffer, buffer + write, keep);
        held = keep;
        Progress(compressed);
        if (CancelNow()) {
            return Step::Cancelled;
        }
    }
    m_job.portion.Close();
    const bool marker = held == kMarkerSize && std::memcmp(buffer, kEndMarker.data(), kMarkerSize) == 0;
    // A stored set knows its length: a portion that ends with the marker text while data
    // is still missing holds those bytes as data, and the set goes on.
    m_markerTakenAsData = marker && !compressed && m_sinkBytes < m_job.header.originalSize;
    if (marker && !m_markerTakenAsData) {
        endReached = true;
        return Step::Ok;
    }
    m_endsWithCutMarker = EndsWithCutMarker(buffer, held);
    if (!compressed && m_sinkBytes + static_cast<std::int64_t>(held) > m_job.header.originalSize) {
        // All the data is in and the marker is not complete: the last portion was cut short.
        // Its marker's remains are never taken as data.
        ShowMessage(m_ctx, EngineMessage::PortionEndedEarlyAt, AtPortionDetail(m_ctx, m_portionPath));
        return Step::Failed;
    }
    if (compressed) {
        // The portion's last bytes are inflated once the next portion is open: a set whose
        // last portion lost part of its marker fails for that, not for the marker's remains
        // after the end of the stream.
        m_pending.assign(buffer, buffer + held);
        return Step::Ok;
    }
    if (const Step step = Deliver(buffer, held, compressed); step != Step::Ok) {
        return step;
    }
    Progress(compressed);
    return Step::Ok;
}

void RebuildTransfer::ShowPortionMissing(const std::filesystem::path& previous) {
    const int error = m_job.portion.Error();
    // After a marker taken as data, or a marker cut short, the set has simply ended too
    // early, in the portion before.
    if (m_markerTakenAsData || m_endsWithCutMarker) {
        ShowMessage(m_ctx, EngineMessage::PortionEndedEarlyAt, AtPortionDetail(m_ctx, previous));
        return;
    }
    if (error != ENOENT && error != ENOTDIR) {
        // The message names the portion; the system says why it could not be opened.
        m_ctx.host.NoteFailureCause({}, error);
        ShowMessage(m_ctx, EngineMessage::PortionUnreadableAt, AtPortionDetail(m_ctx, m_portionPath));
        return;
    }
    // Nothing under the name: said as a verify says it. A later portion makes it a gap;
    // without one the portion before was the last there is, and it lacked the end marker.
    // Across removable disks only this one number is known.
    PortionNumbers missing{{m_job.portionNumber}, 1};
    if (!m_removable) {
        const std::set<std::int64_t> present = ListPortionNumbers(m_job.portionFolder, m_job.baseName);
        missing = GapAt(m_job.portionFolder, m_job.baseName, present, m_job.portionNumber);
    }
    if (missing.empty()) {
        ShowMessage(m_ctx, EngineMessage::PortionEndMissing, DisplayText(previous.string()));
        return;
    }
    ShowMessage(m_ctx, EngineMessage::PortionGap, PortionNumbersText(missing, m_ctx.text));
}

RebuildTransfer::Step RebuildTransfer::NextPortion(bool compressed) {
    ++m_job.portionNumber;
    // The folder of the portions stays on one drive: its type is looked up once.
    if (!m_driveKnown) {
        m_removable = m_ctx.drives.Type(m_job.portionFolder) == DriveType::Removable;
        m_driveKnown = true;
    }
    if (m_removable) {
        if (ShowMessage(m_ctx, EngineMessage::NextDisk) == Answer::Cancel) {
            return Step::Cancelled;
        }
    }
    const std::filesystem::path previous = m_portionPath;
    // A portion is named exactly after the first: a name in another letter case belongs to
    // another set, however alike its bytes.
    m_portionPath = PortionName(m_job.portionFolder, m_job.baseName, m_job.portionNumber);
    if (!m_job.portion.Open(m_portionPath, File::Mode::Read)) {
        ShowPortionMissing(previous);
        return Step::Failed;
    }
    m_readFromPortion = 0;
    m_portionDataStart = 0;
    m_ctx.work.portion = m_job.portionNumber;
    if (compressed) {
        m_ctx.work.portionTotal = m_job.portion.Size();
    }
    m_ctx.Report();
    return Step::Ok;
}

RebuildTransfer::Step RebuildTransfer::CopyPortions(bool compressed) {
    m_counter = 0;
    m_sinkBytes = 0;
    m_readFromPortion = 0;
    m_ctx.work.bytes = 0;
    m_ctx.Report();
    for (;;) {
        bool endReached = false;
        Step step = CopyPortion(compressed, endReached);
        if (step == Step::Ok && !endReached) {
            step = NextPortion(compressed);
        }
        if (step == Step::Ok && CancelNow()) {
            step = Step::Cancelled;
        }
        if (step != Step::Ok) {
            CloseAll(true);
            return step;
        }
        if (endReached) {
            return Step::Ok;
        }
    }
}

RebuildOutcome RebuildTransfer::Finish(std::int64_t written) {
    if (written != m_job.header.originalSize) {
        // Data of another length than the header announced is not the original file.
        ShowMessage(m_ctx, EngineMessage::DataDamaged);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    if (!FlushCarry() || !m_output.Close()) {
        ShowWriteFailed();
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    if (m_digest) {
        m_job.outputSha256 = m_digest->Final();
    }
    return RebuildOutcome::RebuildCompleted;
}

RebuildOutcome RebuildTransfer::CopyAndFinish(bool compressed) {
    switch (CopyPortions(compressed)) {
        case Step::Failed:
            return RebuildOutcome::RebuildFailed;
        case Step::Cancelled:
            return RebuildOutcome::RebuildCancelled;
        case Step::Compared:
            return RebuildOutcome::RebuildCompared;
        case Step::Ok:
            break;
    }
    if (!compressed) {
        return Finish(m_sinkBytes);
    }
    m_ctx.work.done = m_outputBytes;
    m_ctx.Report();
    if (!m_inflate->Done()) {
        // The stream stopped before its end and check value: the set ended too early.
        ShowMessage(m_ctx, EngineMessage::PortionEndedEarlyAt, AtPortionDetail(m_ctx, m_portionPath));
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    return Finish(m_outputBytes);
}

RebuildOutcome RebuildTransfer::RunPlain() {
    return CopyAndFinish(false);
}

RebuildOutcome RebuildTransfer::RunCompressed() {
    m_ctx.work.portionTotal = m_job.firstPortionSize;
    m_ctx.work.total = m_job.header.originalSize;
    m_ctx.Report();
    // Each portion's data is inflated as it is read; the output is checked against the
    // header's size block by block, and the stream's check value at its end.
    m_inSteps = !m_job.compareWith;
    m_carry.reserve(kWriteStep);
    m_inflate = std::make_unique<InflateStream>(
        [this](const unsigned char* data, std::size_t size) { return TakeInflated(data, size); });
    return CopyAndFinish(true);
}

}  // namespace zarnik
