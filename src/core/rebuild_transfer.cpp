#include "core/rebuild_transfer.h"

#include <cstring>
#include <string>
#include <system_error>

#include "core/deflate_stream.h"
#include "core/progress.h"
#include "core/temp_file.h"

namespace zarnik {
namespace {

// Reads are large for speed; where cancel and progress take effect stays as designed
// (cancel after each portion and at the end of inflation).
constexpr std::size_t kReadSize = std::size_t{1} << 20;
constexpr std::size_t kMarkerSize = static_cast<std::size_t>(kEndMarkerLength);

}  // namespace

RebuildTransfer::RebuildTransfer(EngineContext& ctx, RebuildJob& job, File output,
                                 std::filesystem::path outputPath)
    : m_ctx(ctx), m_job(job), m_output(std::move(output)), m_outputPath(std::move(outputPath)) {
    // Room for the held-back tail of the previous read in front of each new read.
    m_buffer.resize(kReadSize + kMarkerSize);
    m_portionDataStart = m_job.firstDataOffset;
}

void RebuildTransfer::ShowInfo(std::string_view key, int topic) {
    m_ctx.host.MessageDialog(m_ctx.Tr(key), DialogKind::Information, Buttons::Ok, topic);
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
// the reads fell.
RebuildTransfer::Step RebuildTransfer::CopyPortion(File& sink, bool compressed, bool& endReached) {
    unsigned char* buffer = m_buffer.data();
    std::size_t held = 0;
    for (;;) {
        const std::int64_t n = m_job.portion.Read(buffer + held, kReadSize);
        if (n < 0) {
            ShowInfo("UnexpEOF", 41);
            return Step::Failed;
        }
        if (n == 0) {
            break;
        }
        m_counter += n;
        m_readFromPortion += n;
        const std::size_t total = held + static_cast<std::size_t>(n);
        const std::size_t keep = total < kMarkerSize ? total : kMarkerSize;
        const std::size_t write = total - keep;
        if (write > 0 && !sink.Write(buffer, write)) {
            ShowInfo("UnableWriteOut", 44);
            return Step::Failed;
        }
        m_sinkBytes += static_cast<std::int64_t>(write);
        std::memmove(buffer, buffer + write, keep);
        held = keep;
        Progress(compressed);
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
    if (held > 0 && !sink.Write(buffer, held)) {
        ShowInfo("UnableWriteOut", 44);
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
    bool opened = m_job.portion.Open(m_job.portionFolder / name, File::Mode::Read);
    if (!opened) {
        if (const auto found = FindNoCase(m_job.portionFolder, name)) {
            opened = m_job.portion.Open(*found, File::Mode::Read);
        }
    }
    if (!opened) {
        // After a marker taken as data the set has simply ended too early.
        ShowInfo(m_markerTakenAsData ? "UnexpEOF" : "UnableOpenRead", m_markerTakenAsData ? 41 : 45);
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
        if (CopyPortion(sink, compressed, endReached) == Step::Failed) {
            CloseAll(true);
            return Step::Failed;
        }
        if (!endReached) {
            const Step moved = NextPortion(compressed);
            if (moved == Step::Cancelled) {
                CloseAll(false);
                return Step::Cancelled;
            }
            if (moved == Step::Failed) {
                // A missing portion leaves the output with what it holds; a set that ended
                // early does not.
                CloseAll(m_markerTakenAsData);
                return Step::Failed;
            }
        }
        // The only moment of a portion loop at which Cancel can take effect.
        m_ctx.host.Pump();
        if (m_ctx.host.CancelRequested()) {
            CloseAll(false);
            return Step::Cancelled;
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
        ShowInfo("UnableOpenWrite", 40);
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
    if (Inflate() == Step::Failed) {
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    m_joined.Close();
    m_ctx.tempFile.RemoveLeftover();
    if (!m_output.Close()) {
        ShowInfo("UnableWriteOut", 44);
        CloseAll(true);
        return RebuildOutcome::RebuildFailed;
    }
    // A Cancel pressed during inflation takes effect only now, with the output complete.
    return host.CancelRequested() ? RebuildOutcome::RebuildCancelled : RebuildOutcome::RebuildCompleted;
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
    // Each inflated block goes to the output; the window is served after each one.
    InflateStream stream([&](const unsigned char* data, std::size_t size) {
        if (!m_output.Write(data, size)) {
            return false;
        }
        m_outputBytes += static_cast<std::int64_t>(size);
        host.SetBarPosition(Bar::First, consumed);
        host.SetBarPosition(Bar::Second, m_outputBytes);
        host.Pump();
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
        consumed += n;
        switch (stream.Feed(input, static_cast<std::size_t>(n))) {
            case InflateStream::Status::Ok:
                break;
            case InflateStream::Status::SinkFailed:
                ShowInfo("UnableWriteOut", 44);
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
