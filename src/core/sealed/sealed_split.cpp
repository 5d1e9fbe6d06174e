// SPDX-License-Identifier: MIT
// The sealed writer: the data stream (the source, or its zlib stream) goes into chunks, the
// chunks of a batch are sealed on every core, and each portion takes whole chunks only, its
// last one shorter where the portion's room ends. The stream's end is known one byte ahead:
// a batch is sealed only once more bytes follow it, or at the end, when its last chunk is
// marked the set's last.

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/format/format.h"
#include "core/io/worker_pool.h"
#include "core/sealed/sealed_parallel_split.h"
#include "core/sealed/sealed_set.h"
#include "core/sealed/sealed_split.h"
#include "core/split/plain_parallel_split.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// Chunks per batch: a few per core keeps every core busy while the batch is written.
std::size_t BatchChunks(int threads, std::uint32_t chunkSize) {
    const std::size_t perCore = 4;
    const std::size_t most = (std::size_t{16} << 20) / chunkSize;
    return std::clamp<std::size_t>(perCore * static_cast<std::size_t>(std::max(threads, 1)), 4,
                                   std::max<std::size_t>(most, 4));
}

class SealedSink {
public:
    enum class Stop { None, WriteFailed, Prompt, Cancelled, NoRoom };

    SealedSink(SplitWriter& writer, WorkerPool& pool)
        : m_writer(writer), m_job(writer.Job()), m_sealer(*writer.Job().sealing), m_pool(pool) {
        const std::uint32_t chunk = m_sealer.Header().chunkSize;
        m_batchChunks = BatchChunks(pool.Threads(), chunk);
        for (std::vector<unsigned char>& buffer : m_buffers) {
            buffer.resize(m_batchChunks * chunk);
        }
        m_sealed.resize(m_batchChunks * (chunk + sealed::kTagBytes));
        // The batches are sealed and written on a thread of their own while the next one fills;
        // it blocks the process's signals, which reach the driver thread as a cancel.
        {
            const WorkerSignalMask mask;
            try {
                m_thread = std::thread([this] { SealInTurn(); });
            } catch (const std::system_error&) {
                // Without it every batch is sealed and written on the driver thread.
            }
        }
        // The first portion holds its first bytes already; every portion keeps room for the
        // end marker, since which one is the last is known only at the end.
        m_capacity =
            sealed::PortionCapacity(m_job.portionSize - m_job.firstPortionBytes - kEndMarkerLength, chunk);
        m_portionOpen = true;
    }

    ~SealedSink() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    SealedSink(const SealedSink&) = delete;
    SealedSink& operator=(const SealedSink&) = delete;

    bool Put(const unsigned char* data, std::size_t size) {
        m_produced += static_cast<std::int64_t>(size);
        while (size > 0) {
            if (m_fill == Capacity() && !Flush(false)) {
                return false;
            }
            const std::size_t n = std::min(Capacity() - m_fill, size);
            std::copy_n(data, n, Plain() + m_fill);
            m_fill += n;
            data += n;
            size -= n;
        }
        return true;
    }

    // The stream has ended: what is held goes out, its last chunk marked the set's last.
    bool End() { return Flush(true) && WaitSealed(); }

    // Waits for the batch in flight, whatever becomes of the split: nothing may write to a
    // portion once it is closed or removed.
    void Drain() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
    }

    std::int64_t Produced() const { return m_produced; }
    std::int64_t Written() const { return m_written.load(std::memory_order_relaxed); }
    Stop stop = Stop::None;

private:
    unsigned char* Plain() { return m_buffers[m_current].data(); }
    std::size_t Capacity() const { return m_buffers[0].size(); }

    // The sealing thread: one batch at a time, sealed on the pool's threads and written to the
    // open portion. The driver thread touches neither the portion nor the batch's buffer until
    // WaitSealed has seen it done.
    void SealInTurn() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || m_busy; });
            if (!m_busy) {
                return;
            }
            lock.unlock();
            const bool written = SealAndWrite(m_inFlight, m_inFlightPlain);
            lock.lock();
            m_sealedOk = m_sealedOk && written;
            m_busy = false;
            lock.unlock();
            m_changed.notify_all();
        }
    }

    bool SealAndWrite(const std::vector<sealed::BatchChunk>& chunks, const unsigned char* plain) {
        sealed::SealBatch(m_sealer, chunks, plain, m_sealed.data(),
                          [this](std::size_t count, const std::function<void(std::size_t)>& task) {
                              m_pool.Run(count, task);
                          });
        const sealed::BatchChunk& last = chunks.back();
        return WriteBytes(m_sealed.data(), last.sealedOffset + last.size + sealed::kTagBytes);
    }

    // Waits until the batch in flight is written; false (stop set) when it could not be.
    bool WaitSealed() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        if (!m_sealedOk) {
            stop = Stop::WriteFailed;
            return false;
        }
        return true;
    }

    // Opens the next portion and measures its room (in free-space mode: what the disk has
    // once the empty file exists).
    bool StartPortion() {
        if (!WaitSealed()) {
            return false;
        }
        std::int64_t room = 0;
        const SplitWriter::NextPortion next = m_writer.CloseAndStartNextPortion(room);
        if (next != SplitWriter::NextPortion::Started) {
            stop = next == SplitWriter::NextPortion::Refused ? Stop::Prompt : Stop::WriteFailed;
            return false;
        }
        const std::string prefix = m_sealer.PortionPrefix(static_cast<std::uint64_t>(m_job.portionNumber));
        if (!WriteBytes(reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size())) {
            return false;
        }
        m_capacity = sealed::PortionCapacity(
            room - static_cast<std::int64_t>(prefix.size()) - kEndMarkerLength, m_sealer.Header().chunkSize);
        m_index = 0;
        m_portionOpen = true;
        return true;
    }

    // Writes to the open portion; the driver thread's prefixes, and the sealing thread's
    // batches (WaitSealed turns a failure of theirs into `stop`).
    bool WriteBytes(const unsigned char* data, std::size_t size) {
        if (size > 0 && !m_job.portion.Write(data, size)) {
            return false;
        }
        if (m_job.digests) {
            m_job.digests->AddPortionBytes(data, size);
        }
        m_written.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
        return true;
    }

    // Hands the chunks planned so far to the sealing thread, once the batch before them is
    // written (or seals and writes them here without that thread).
    bool SealPlanned() {
        if (m_planned.empty()) {
            return true;
        }
        if (!WaitSealed()) {
            return false;
        }
        m_sealedFill = 0;
        if (!m_thread.joinable()) {
            const bool written = SealAndWrite(m_planned, Plain());
            m_planned.clear();
            if (!written) {
                stop = Stop::WriteFailed;
            }
            return written;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_inFlight.swap(m_planned);
            m_inFlightPlain = Plain();
            m_busy = true;
        }
        m_planned.clear();
        m_changed.notify_all();
        return true;
    }

    bool Flush(bool final) {
        if (m_job.ctx.host.CancelRequested()) {
            stop = Stop::Cancelled;
            return false;
        }
        const std::uint32_t chunkSize = m_sealer.Header().chunkSize;
        std::size_t offset = 0;
        bool endMarked = false;
        while (offset < m_fill || (final && !endMarked)) {
            if (!m_portionOpen && !StartPortion()) {
                return false;
            }
            if (m_capacity <= 0) {
                stop = Stop::NoRoom;
                return false;
            }
            // Every chunk of a portion but its last is whole: bytes that do not yet fill the
            // next one wait for more, or for the end.
            const std::int64_t want = std::min<std::int64_t>(chunkSize, m_capacity);
            if (!final && static_cast<std::int64_t>(m_fill - offset) < want) {
                break;
            }
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::int64_t>(want, static_cast<std::int64_t>(m_fill - offset)));
            sealed::BatchChunk chunk;
            chunk.position.portion = static_cast<std::uint64_t>(m_job.portionNumber);
            chunk.position.index = m_index++;
            chunk.position.lastOfSet = final && offset + take == m_fill;
            chunk.position.lastOfPortion =
                chunk.position.lastOfSet || static_cast<std::int64_t>(take) == m_capacity;
            chunk.plainOffset = offset;
            chunk.size = take;
            chunk.sealedOffset = m_sealedFill;
            m_sealedFill += take + sealed::kTagBytes;
            m_planned.push_back(chunk);
            offset += take;
            m_capacity -= static_cast<std::int64_t>(take);
            endMarked = chunk.position.lastOfSet;
            if (chunk.position.lastOfPortion) {
                // The next portion's room is known only once it exists: what is planned goes
                // out first.
                if (!SealPlanned()) {
                    return false;
                }
                // The set's last portion stays open for the end marker.
                m_portionOpen = endMarked;
            }
        }
        if (!SealPlanned()) {
            return false;
        }
        // The bytes not yet in a chunk begin the other buffer: this one may still be sealed
        // meanwhile, and the other is free (the batch before the one just handed over is written).
        const unsigned char* from = Plain();
        m_current ^= 1;
        std::copy(from + offset, from + m_fill, Plain());
        m_fill -= offset;
        return true;
    }

    SplitWriter& m_writer;
    SplitJob& m_job;
    const sealed::SetSealer& m_sealer;
    WorkerPool& m_pool;
    std::size_t m_batchChunks = 0;
    // The batch being filled (m_buffers[m_current]) and the one that may be in flight.
    std::vector<unsigned char> m_buffers[2];
    int m_current = 0;
    std::vector<unsigned char> m_sealed;
    std::vector<sealed::BatchChunk> m_planned;
    std::size_t m_fill = 0;
    std::size_t m_sealedFill = 0;
    std::int64_t m_capacity = 0;  // plain bytes the open portion still takes
    std::uint64_t m_index = 0;    // of the next chunk in the open portion
    bool m_portionOpen = false;
    std::int64_t m_produced = 0;
    std::atomic<std::int64_t> m_written{0};
    // The sealing thread and the batch it has.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<sealed::BatchChunk> m_inFlight;
    const unsigned char* m_inFlightPlain = nullptr;
    bool m_busy = false;
    bool m_sealedOk = true;
    bool m_quit = false;
};

}  // namespace

SealedSplit::SealedSplit(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {}

void SealedSplit::Write() {
    EngineContext& ctx = m_job.ctx;
    const SplitRequest& request = m_job.request;
    // A stored split's portions are ranges of the source known in advance: they are sealed
    // side by side where the plain writer would copy them so.
    if (!request.compressed) {
        const int workers = PlainParallelSplit::Workers(m_job);
        if (workers > 1 && SealedParallelSplit(m_writer).Write(workers)) {
            return;
        }
    }
    WorkerPool pool(request.threads);
    SealedSink out(m_writer, pool);
    std::unique_ptr<SplitDeflate> deflate;
    if (request.compressed) {
        const int threads = WorkerThreads(request.threads);
        m_job.deflateThreads = threads;
        deflate = std::make_unique<SplitDeflate>(
            request.level, threads, request.deflateBlock,
            [&out](const unsigned char* data, std::size_t size) { return out.Put(data, size); });
    }

    enum class Ending { Source, ReadFailed, Sink };
    Ending ending = Ending::Source;
    ::posix_fadvise(m_job.source.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> buffer(std::max<std::size_t>(request.ioChunk, std::size_t{1} << 20));
    std::int64_t read = 0;
    for (;;) {
        const std::int64_t n = m_job.source.Read(buffer.data(), buffer.size());
        if (n < 0) {
            ending = Ending::ReadFailed;
            break;
        }
        if (n == 0 || read + n > m_job.originalSize) {
            // A source that grows while it is read is split at the size it had.
            if (n > 0) {
                const std::int64_t keep = m_job.originalSize - read;
                read += keep;
                if (!(deflate ? deflate->Feed(buffer.data(), static_cast<std::size_t>(keep)) ==
                                    DeflateStream::Status::Ok
                              : out.Put(buffer.data(), static_cast<std::size_t>(keep)))) {
                    ending = Ending::Sink;
                }
            }
            break;
        }
        read += n;
        const bool taken =
            deflate ? deflate->Feed(buffer.data(), static_cast<std::size_t>(n)) == DeflateStream::Status::Ok
                    : out.Put(buffer.data(), static_cast<std::size_t>(n));
        if (!taken) {
            ending = Ending::Sink;
            break;
        }
        m_writer.Progress(RoundedPercent(read, m_job.originalSize), RoundedPercent(read, m_job.originalSize),
                          out.Written());
        ctx.host.Pump();
    }
    if (ending == Ending::Source && read != m_job.originalSize) {
        ending = Ending::ReadFailed;
    }
    if (ending == Ending::Source && deflate && deflate->Finish() != DeflateStream::Status::Ok) {
        ending = Ending::Sink;
    }
    // The worker threads end here, before anything is shown.
    deflate.reset();
    m_job.source.Close();
    if (ending == Ending::Source && !out.End()) {
        ending = Ending::Sink;
    }
    out.Drain();
    switch (ending) {
        case Ending::ReadFailed:
            m_writer.Fail(EngineMessage::SourceEndedEarly);
            return;
        case Ending::Sink:
            switch (out.stop) {
                case SealedSink::Stop::Cancelled:
                    m_writer.CancelPortion();
                    return;
                case SealedSink::Stop::Prompt:
                    m_writer.StopAtPrompt();
                    return;
                case SealedSink::Stop::NoRoom:
                    m_writer.Fail(EngineMessage::DiskFull);
                    return;
                case SealedSink::Stop::None:
                case SealedSink::Stop::WriteFailed:
                    m_writer.FailToWrite();
                    return;
            }
            return;
        case Ending::Source:
            break;
    }
    m_writer.FinishSplit();
}

}  // namespace zarnik
