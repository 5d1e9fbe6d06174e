// SPDX-License-Identifier: MIT
// The compressed writer: deflates the source straight into the portions. The cut rule needs
// the length of what remains, which a stream does not know; CompressedCutThreshold turns it
// into a look-ahead of less than one block and a byte, and a last portion that must leave room
// for the end marker may give back the marker's length more: that is all this writer holds
// back.

#include <fcntl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/deflate/deflate_stream.h"
#include "core/format/format.h"
#include "core/io/worker_pool.h"
#include "core/split/compressed_split.h"
#include "core/split/split_cut.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// Takes the data stream in pieces as the compressor makes them and places every byte in its
// portion: the first bytes of a portion, up to its room less the end marker, go straight in;
// the bytes after them wait until the threshold decides that the portion is full (the room's
// worth goes in, the rest begins the next portion) or the stream ends (the portion is the last
// and keeps what fits with the marker).
class CompressedSink {
public:
    enum class Stop { None, WriteFailed, Prompt };

    explicit CompressedSink(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {
        StartRoom(m_job.portionSize - m_job.firstPortionBytes);
    }

    bool Put(const unsigned char* data, std::size_t size) {
        m_produced += static_cast<std::int64_t>(size);
        return Place(data, size);
    }

    // The stream has ended: the current portion is the last and takes the bytes held back,
    // unless they and the marker would overflow its room; then it keeps what the cut rule
    // leaves it and one more portion takes the rest.
    bool End() {
        for (;;) {
            const std::int64_t remaining = m_placed + static_cast<std::int64_t>(m_held.size());
            const std::int64_t keep = LastPortionKeeps(remaining, m_room);
            if (keep == remaining) {
                return Write(m_held.data(), m_held.size());
            }
            if (!CutAt(keep)) {
                return false;
            }
        }
    }

    std::int64_t Produced() const { return m_produced; }
    Stop stop = Stop::None;

private:
    void StartRoom(std::int64_t room) {
        m_room = std::max<std::int64_t>(room, 0);
        m_threshold = CompressedCutThreshold(m_room);
        // A last portion may have to give back bytes up to this far; the marker must fit.
        m_direct = std::max<std::int64_t>(m_room - kEndMarkerLength, 0);
        m_placed = 0;
    }

    bool Write(const unsigned char* data, std::size_t size) {
        if (size > 0 && !m_job.portion.Write(data, size)) {
            stop = Stop::WriteFailed;
            return false;
        }
        if (m_job.digests) {
            m_job.digests->AddPortionBytes(data, size);
        }
        m_writer.Feed().SpanBytes(data, size);
        return true;
    }

    bool Place(const unsigned char* data, std::size_t size) {
        while (size > 0) {
            std::size_t n;
            if (m_placed < m_direct) {
                n = static_cast<std::size_t>(std::min(m_direct - m_placed, static_cast<std::int64_t>(size)));
                if (!Write(data, n)) {
                    return false;
                }
                m_placed += static_cast<std::int64_t>(n);
            } else {
                const std::int64_t want = m_threshold - m_placed - static_cast<std::int64_t>(m_held.size());
                n = static_cast<std::size_t>(std::min(want, static_cast<std::int64_t>(size)));
                m_held.insert(m_held.end(), data, data + n);
            }
            data += n;
            size -= n;
            // The threshold is reached: the portion is full whatever follows (with a room of
            // whole blocks, even when the stream ends right here).
            if (m_placed + static_cast<std::int64_t>(m_held.size()) == m_threshold && !CutAt(m_room)) {
                return false;
            }
        }
        return true;
    }

    // The current portion ends with exactly `keep` bytes of the stream, and the next begins
    // with the bytes held back beyond them.
    bool CutAt(std::int64_t keep) {
        const std::size_t in = static_cast<std::size_t>(keep - m_placed);
        if (!Write(m_held.data(), in)) {
            return false;
        }
        std::vector<unsigned char> carry(m_held.begin() + static_cast<std::ptrdiff_t>(in), m_held.end());
        m_held.clear();
        std::int64_t room = 0;
        const SplitWriter::NextPortion next = m_writer.CloseAndStartNextPortion(room);
        if (next != SplitWriter::NextPortion::Started) {
            stop = next == SplitWriter::NextPortion::Refused ? Stop::Prompt : Stop::WriteFailed;
            return false;
        }
        StartRoom(room);
        return Place(carry.data(), carry.size());
    }

    SplitWriter& m_writer;
    SplitJob& m_job;
    std::int64_t m_room = 0;
    std::int64_t m_threshold = 0;
    std::int64_t m_direct = 0;  // bytes of a portion written before the threshold decides
    std::int64_t m_placed = 0;  // bytes of the stream written to the current portion
    std::vector<unsigned char> m_held;
    std::int64_t m_produced = 0;
};

}  // namespace

CompressedSplit::CompressedSplit(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {}

void CompressedSplit::Write() {
    EngineContext& ctx = m_job.ctx;
    const SplitRequest& request = m_job.request;
    m_writer.Feed().BeginSpan();
    CompressedSink out(m_writer);
    const ByteSink sink = [&out](const unsigned char* data, std::size_t size) { return out.Put(data, size); };
    // As many as asked, even beyond the cores: one thread's stream differs from several's.
    const int threads = WorkerThreads(request.threads);
    m_job.deflateThreads = threads;
    auto deflate = std::make_unique<SplitDeflate>(request.level, threads, request.deflateBlock, sink);

    enum class Ending { Source, Cancelled, ReadFailed, Compressor };
    Ending ending = Ending::Source;
    DeflateStream::Status status = DeflateStream::Status::Ok;
    ::posix_fadvise(m_job.source.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // With the checksum file option the source is read into the digests' buffers, whose
    // bytes are hashed on a second thread while they are deflated here.
    SplitDigests* digests = m_job.digests.get();
    std::vector<unsigned char> buffer(digests != nullptr ? 0 : request.ioChunk);
    std::int64_t read = 0;
    for (;;) {
        if (ctx.host.CancelRequested()) {
            ending = Ending::Cancelled;
            break;
        }
        unsigned char* data = digests != nullptr ? digests->TakeBuffer() : buffer.data();
        const std::size_t room = digests != nullptr ? digests->BufferSize() : buffer.size();
        const std::int64_t n = m_job.source.Read(data, room);
        if (digests != nullptr) {
            digests->AddSourceBuffer(data, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        if (n < 0) {
            ending = Ending::ReadFailed;
            break;
        }
        if (n == 0) {
            break;
        }
        read += n;
        status = deflate->Feed(data, static_cast<std::size_t>(n));
        if (status != DeflateStream::Status::Ok) {
            ending = Ending::Compressor;
            break;
        }
        m_writer.Progress(RoundedPercent(read, m_job.originalSize),
                          RoundedPercent(out.Produced(), m_job.originalSize), out.Produced());
        ctx.host.Pump();
    }
    if (ending == Ending::Source) {
        status = deflate->Finish();
        if (status != DeflateStream::Status::Ok) {
            ending = Ending::Compressor;
        }
    }
    // The worker threads end here, before anything is shown.
    deflate.reset();
    if (!m_job.spanning) {
        m_job.source.Close();  // else the companion's files are made from it again
    }
    buffer = {};

    // Whatever stops the split removes every file it wrote on this disk.
    switch (ending) {
        case Ending::Cancelled:
            m_writer.CancelPortion();
            return;
        case Ending::ReadFailed:
            m_writer.Fail(EngineMessage::SourceEndedEarly);
            return;
        case Ending::Compressor:
            if (out.stop == CompressedSink::Stop::Prompt) {
                m_writer.StopAtPrompt();
            } else {
                m_writer.FailToWrite();
            }
            return;
        case Ending::Source:
            break;
    }
    if (!out.End()) {
        // The extra portion of a last one that had no room for the marker can be refused at
        // its prompt like any other.
        if (out.stop == CompressedSink::Stop::Prompt) {
            m_writer.StopAtPrompt();
        } else {
            m_writer.FailToWrite();
        }
        return;
    }
    m_writer.FinishSplit();
}

}  // namespace zarnik
