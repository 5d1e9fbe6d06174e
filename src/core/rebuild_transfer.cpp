#include "core/rebuild_transfer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>

#include "core/deflate_stream.h"
#include "core/engine_messages.h"
#include "core/progress.h"
#include "core/temp_file.h"

namespace zarnik {
namespace {

// Reads are large for speed; cancel (the button or a signal) is read after each of them, so
// a rebuild stops within one read however large a portion is.
constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kMarkerSize = static_cast<std::size_t>(kEndMarkerLength);

// The most data a set may hold, markers included. A stored set holds exactly the header's
// size and the end marker. Deflate never grows its input by more than a few bytes per
// block; one part in 64 and a megabyte is far above that, and still bounds the joined file
// of a set whose portion never ends.
std::int64_t DataLimit(std::int64_t originalSize, bool compressed) {
    if (!compressed) {
        return originalSize + kEndMarkerLength;
    }
    return originalSize + originalSize / 64 + (std::int64_t{1} << 20);
}

// True when the bytes end with the start of the end marker (at least its first byte), as a
// last portion cut short does.
bool EndsWithCutMarker(const unsigned char* bytes, std::size_t size) {
    for (std::size_t length = std::min(size, kMarkerSize - 1); length > 0; --length) {
        if (std::memcmp(bytes + size - length, kEndMarker.data(), length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

RebuildTransfer::RebuildTransfer(EngineContext& ctx, RebuildJob& job, File output,
                                 std::filesystem::path outputPath)
    : m_ctx(ctx), m_job(job), m_output(std::move(output)), m_outputPath(std::move(outputPath)) {
    // Room for the held-back tail of the previous read in front of each new read.
    m_buffer.resize(kReadSize + kMarkerSize);
    m_portionDataStart = m_job.firstDataOffset;
    m_portionPath = m_job.firstPortionPath;
}

void RebuildTransfer::ShowInfo(std::string_view key, int topic) {
    m_ctx.host.MessageDialog(m_ctx.Tr(key), DialogKind::Information, Buttons::Ok, topic);
}

void RebuildTransfer::ShowAtPortion(std::string_view key, int topic, const std::filesystem::path& portion) {
    m_ctx.host.MessageDialog(
        m_ctx.Tr(key) + "  " + m_ctx.Tr("PortionAtFault") + DisplayText(portion.string()),
        DialogKind::Information, Buttons::Ok, topic);
}

void RebuildTransfer::ShowSinkFailed(bool compressed) {
    if (compressed) {
        ShowTempFolderFull(m_ctx, 44);
    } else {
        ShowInfo("UnableWriteOut", 44);
    }
}

bool RebuildTransfer::CancelNow() {
    m_ctx.host.Pump();
    return m_ctx.host.CancelRequested();
}

void RebuildTransfer::CloseAll(bool removeOutput) {
    m_job.portion.Close();
    m_output.Close();
    std::error_code ec;
    // A device given as the output (a terminal, /dev/null) is never removed.
    if (removeOutput && std::filesystem::is_regular_file(m_outputPath, ec)) {
        std::filesystem::remove(m_outputPath, ec);
    }
    if (m_joined.IsOpen() || !m_ctx.tempFile.path.empty()) {
        m_joined.Close();
        m_ctx.tempFile.RemoveLeftover();
    }
}

void RebuildTransfer::Progress(bool compressed) {
    Host& host = m_ctx.host;
    host.SetProgressCounter(m_counter);
    if (compressed) {
        host.SetBarPosition(Bar::Second, m_portionDataStart + m_readFromPortion);
        host.SetBarPosition(Bar::First, m_sinkBytes);
    } else {
        ResetProgress(host, m_ctx.text, m_sinkBytes, m_job.header.originalSize, m_readFromPortion,
                      m_job.firstPortionSize, m_job.portionNumber);
    }
}

// Reads the open portion to its end. The last 19 bytes read are always held back: only at
// the very end of the portion file does it show whether they are the end marker, however
// the reads fell. No more is read than the set may hold.
RebuildTransfer::Step RebuildTransfer::CopyPortion(File& sink, bool compressed, bool& endReached) {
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
            ShowAtPortion("UnexpEOF", 41, m_portionPath);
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
            ShowAtPortion("DamagedData", 41, m_portionPath);
            return Step::Failed;
        }
        const std::size_t keep = total < kMarkerSize ? total : kMarkerSize;
        const std::size_t write = total - keep;
        if (write > 0 && !sink.Write(buffer, write)) {
            ShowSinkFailed(compressed);
            return Step::Failed;
        }
        m_sinkBytes += static_cast<std::int64_t>(write);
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
        ShowAtPortion("UnexpEOF", 41, m_portionPath);
        return Step::Failed;
    }
    if (held > 0 && !sink.Write(buffer, held)) {
        ShowSinkFailed(compressed);
        return Step::Failed;
    }
    m_sinkBytes += static_cast<std::int64_t>(held);
    Progress(compressed);
    return Step::Ok;
}

RebuildTransfer::Step RebuildTransfer::NextPortion(bool compressed) {
    ++m_job.portionNumber;
    if (m_ctx.drives.Type(m_job.portionFolder) == DriveType::Removable) {
        const Answer answer =
            m_ctx.host.MessageBox(m_ctx.Tr("NextDisk"), kAppTitle, Buttons::OkCancel, BoxIcon::None);
        if (answer == Answer::Cancel) {
            return Step::Cancelled;
        }
    }
    const std::string name = m_job.baseName + std::to_string(m_job.portionNumber);
    const std::filesystem::path previous = m_portionPath;
    m_portionPath = m_job.portionFolder / name;
    bool opened = m_job.portion.Open(m_portionPath, File::Mode::Read);
    if (!opened) {
        if (const auto found = FindNoCase(m_job.portionFolder, name)) {
            m_portionPath = *found;
            opened = m_job.portion.Open(m_portionPath, File::Mode::Read);
        }
    }
    if (!opened) {
        // After a marker taken as data, or a marker cut short, the set has simply ended too
        // early, in the portion before; otherwise this portion is missing or no file.
        if (m_markerTakenAsData || m_endsWithCutMarker) {
            ShowAtPortion("UnexpEOF", 41, previous);
        } else {
            ShowAtPortion("UnableOpenRead", 45, m_portionPath);
        }
        return Step::Failed;
    }
    m_readFromPortion = 0;
    m_portionDataStart = 0;
    m_ctx.host.SetPortionLine(m_ctx.Tr("PortionsProcessed") + std::to_string(m_job.portionNumber));
    if (compressed) {
        m_ctx.host.SetBarRange(Bar::Second, m_job.portion.Size());
    }
    return Step::Ok;
}

RebuildTransfer::Step RebuildTransfer::CopyPortions(File& sink, bool compressed) {
    m_counter = 0;
    m_sinkBytes = 0;
    m_readFromPortion = 0;
    m_ctx.host.SetProgressCounter(0);
    for (;;) {
        bool endReached = false;
        Step step = CopyPortion(sink, compressed, endReached);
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

RebuildOutcome RebuildTransfer::RunPlain() {
    switch (CopyPortions(m_output, false)) {
        case Step::Failed:
            return RebuildOutcome::RebuildFailed;
        case Step::Cancelled:
            return RebuildOutcome::RebuildCancelled;
        case Step::Ok:
            break;
    }
    if (m_sinkBytes != m_job.header.originalSize) {
        // More data than the header announced: this is not the original file.
        ShowInfo("DamagedData", 41);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    if (!m_output.Close()) {
        ShowInfo("UnableWriteOut", 44);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    return RebuildOutcome::RebuildCompleted;
}

RebuildOutcome RebuildTransfer::RunCompressed() {
    Host& host = m_ctx.host;
    const std::filesystem::path joinedPath = CreateTempFile(m_joined);
    if (joinedPath.empty()) {
        ShowTempFolderFull(m_ctx, 44);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    m_ctx.tempFile.path = joinedPath;
    host.SetBarRange(Bar::Second, m_job.firstPortionSize);
    host.SetBarRange(Bar::First, m_job.header.originalSize);
    switch (CopyPortions(m_joined, true)) {
        case Step::Failed:
            return RebuildOutcome::RebuildFailed;
        case Step::Cancelled:
            return RebuildOutcome::RebuildCancelled;
        case Step::Ok:
            break;
    }
    switch (Inflate()) {
        case Step::Failed:
            CloseAll(true);
            return RebuildOutcome::RebuildFailed;
        case Step::Cancelled:
            CloseAll(true);
            return RebuildOutcome::RebuildCancelled;
        case Step::Ok:
            break;
    }
    m_joined.Close();
    m_ctx.tempFile.RemoveLeftover();
    if (!m_output.Close()) {
        ShowInfo("UnableWriteOut", 44);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    return RebuildOutcome::RebuildCompleted;
}

RebuildTransfer::Step RebuildTransfer::Inflate() {
    Host& host = m_ctx.host;
    host.SetProgressHeading(m_ctx.Tr("F5L6Decomp"));
    const std::int64_t joinedSize = m_sinkBytes;
    host.SetBarRange(Bar::First, joinedSize);
    host.SetBarRange(Bar::Second, m_job.header.originalSize);
    if (!m_joined.Seek(0)) {
        ShowInfo("UnexpEOF", 41);
        return Step::Failed;
    }
    std::int64_t consumed = 0;
    bool tooLong = false;
    bool cancelled = false;
    // Each inflated block goes to the output; the window is served after each one. Inflation
    // stops as soon as the output would grow past the header's size.
    InflateStream stream([&](const unsigned char* data, std::size_t size) {
        if (m_outputBytes + static_cast<std::int64_t>(size) > m_job.header.originalSize) {
            tooLong = true;
            return false;
        }
        if (!m_output.Write(data, size)) {
            return false;
        }
        m_outputBytes += static_cast<std::int64_t>(size);
        host.SetBarPosition(Bar::First, consumed);
        host.SetBarPosition(Bar::Second, m_outputBytes);
        if (CancelNow()) {
            cancelled = true;
            return false;
        }
        return true;
    });
    // The joined data is read through the transfer's buffer; the inflater keeps its own
    // output block.
    unsigned char* input = m_buffer.data();
    for (;;) {
        const std::int64_t n = m_joined.Read(input, kReadSize);
        if (n < 0) {
            ShowInfo("UnexpEOF", 41);
            return Step::Failed;
        }
        if (n == 0) {
            break;
        }
        if (CancelNow()) {
            return Step::Cancelled;
        }
        consumed += n;
        switch (stream.Feed(input, static_cast<std::size_t>(n))) {
            case InflateStream::Status::Ok:
                break;
            case InflateStream::Status::SinkFailed:
                if (cancelled) {
                    return Step::Cancelled;
                }
                ShowInfo(tooLong ? "DamagedData" : "UnableWriteOut", tooLong ? 41 : 44);
                return Step::Failed;
            case InflateStream::Status::DataError:
                // Invalid data, a check value that differs, or bytes after the stream's end.
                ShowInfo("DamagedData", 41);
                return Step::Failed;
        }
    }
    host.SetBarPosition(Bar::First, joinedSize);
    host.SetBarPosition(Bar::Second, m_outputBytes);
    host.Pump();
    if (!stream.Done()) {
        // The stream stopped before its end and check value: the set ended too early.
        ShowInfo("UnexpEOF", 41);
        return Step::Failed;
    }
    if (m_outputBytes != m_job.header.originalSize) {
        // A clean stream of another length than the header's is not the original file.
        ShowInfo("DamagedData", 41);
        return Step::Failed;
    }
    return Step::Ok;
}

}  // namespace zarnik
