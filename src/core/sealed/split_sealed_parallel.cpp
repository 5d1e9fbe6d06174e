// SPDX-License-Identifier: MIT
// The sealed writer of a stored split into portions of a fixed size, on several threads. Every
// portion's plain bytes are a range of the source known before anything is written (each
// portion holds as many whole chunks as its room takes), and every chunk is sealed from its
// position alone: so the portions are independent. The driver thread names and creates them in
// order, writes each one's prefix (every prompt and clash check stays on it), and workers read,
// seal and write each portion whole.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/sealed/sealed_set.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// The longest the driver waits for the workers before it pumps the host and looks for a cancel
// again.
constexpr auto kServeInterval = std::chrono::milliseconds(20);
// Chunks a worker reads, seals and writes at once.
constexpr std::size_t kChunksPerStep = 8;

// Rounds to the nearest percent: 2 of 3 is (200 + 1) / 3 = 67. An empty source gives 0 instead of
// a division by zero.
std::int64_t Percent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? (part * 100 + whole / 2) / whole : 0;
}

enum class SealStatus { Ok, ReadFailed, WriteFailed };

// The workers and the portions handed to them. A portion but the last is closed by its worker;
// the last is handed back open, at the end of its chunks, for the end marker.
class PortionSealPool {
public:
    // A task owns its open file, which arrives with the bytes before its chunks already written:
    // the worker only appends.
    struct Task {
        File out;
        std::uint64_t portion = 1;
        std::int64_t offset = 0;  // in the source
        std::int64_t count = 0;   // plain bytes
        bool last = false;
    };

    PortionSealPool(File& source, const sealed::SetSealer& sealer, int workers)
        : m_source(source), m_sealer(sealer) {
        // A new thread inherits the signal mask, so signals are blocked before the workers start
        // and the driver's mask is put back after, leaving signals sent to the process to the
        // driver's side. The fault signals stay open because they are raised on the very thread
        // that faults.
        sigset_t block;
        sigset_t old;
        sigfillset(&block);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
            sigdelset(&block, fault);
        }
        ::pthread_sigmask(SIG_BLOCK, &block, &old);
        try {
            for (int i = 0; i < workers; ++i) {
                m_workers.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            // Fewer workers seal the same bytes.
        }
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }

    ~PortionSealPool() {
        // Halting first makes a busy worker stop at its next step instead of finishing its
        // portion.
        m_halt = true;
        {
            // Set under the mutex, so that a worker between testing its condition and going to
            // sleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_workers) {
            t.join();
        }
    }
    PortionSealPool(const PortionSealPool&) = delete;
    PortionSealPool& operator=(const PortionSealPool&) = delete;

    int Workers() const { return static_cast<int>(m_workers.size()); }

    void Add(Task task) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(task));
            // Counts portions queued and in work alike; it falls only when a worker is done with
            // one.
            ++m_pending;
        }
        m_ready.notify_one();
    }
    std::size_t Pending() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending;
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The count is taken under the lock, so a change from before this call does not end the
        // wait; the time limit covers that case. A return does not say what happened, so callers
        // test their condition again in a loop.
        const std::size_t pending = m_pending;
        m_changed.wait_for(lock, kServeInterval,
                           [&] { return m_pending != pending || m_failure != SealStatus::Ok; });
    }
    SealStatus Failure() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }
    // Relaxed order is enough, since the count only feeds the progress display and no other data
    // is read on the strength of it.
    std::int64_t Sealed() const { return m_sealed.load(std::memory_order_relaxed); }
    void Halt() { m_halt = true; }
    // Holds the last portion only once nothing is pending and nothing failed or was halted.
    File TakeLast() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_last);
    }

private:
    // Ok also comes back when a halt cut the portion short, so the caller must look at m_halt
    // before it takes the portion as whole.
    SealStatus SealPortion(Task& task, std::vector<unsigned char>& plain,
                           std::vector<unsigned char>& sealed) {
        const std::int64_t chunk = m_sealer.Header().chunkSize;
        // Rounded up, and at least one, so that an empty portion still has a chunk to carry the
        // last flags. With chunks of 65536, 150000 bytes make 3 chunks and 0 bytes make 1.
        const std::int64_t chunks = std::max<std::int64_t>((task.count + chunk - 1) / chunk, 1);
        for (std::int64_t first = 0; first < chunks && !m_halt;
             first += static_cast<std::int64_t>(kChunksPerStep)) {
            const std::int64_t count = std::min<std::int64_t>(chunks - first, kChunksPerStep);
            const std::int64_t from = first * chunk;
            // The last step may be short: for 150000 bytes in 3 chunks it is min(150000, 196608) =
            // 150000.
            const std::int64_t bytes = std::min(task.count - from, count * chunk);
            for (std::int64_t got = 0; got < bytes;) {
                // pread takes its offset with the call, so the workers share one descriptor
                // without moving each other's place. It may return less than asked, hence the
                // loop.
                const ssize_t n = ::pread(m_source.Descriptor(), plain.data() + got,
                                          static_cast<std::size_t>(bytes - got), task.offset + from + got);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                // Zero is the end of the source before the bytes counted on: it has become
                // shorter, which is a failed read too.
                if (n <= 0) {
                    return SealStatus::ReadFailed;
                }
                got += n;
            }
            // Sealed chunks lie end to end, each longer than its plain bytes by the tag, so the
            // two buffers advance by different amounts.
            std::size_t out = 0;
            for (std::int64_t k = 0; k < count; ++k) {
                const std::int64_t index = first + k;
                // Full for every chunk but the portion's last: of 150000 bytes, index 2 gets
                // 150000 - 131072 = 18928.
                const std::int64_t size = std::min(chunk, task.count - index * chunk);
                const bool lastOfPortion = index == chunks - 1;
                const sealed::ChunkPosition position{task.portion, static_cast<std::uint64_t>(index),
                                                     lastOfPortion, lastOfPortion && task.last};
                m_sealer.Keys().SealChunk(m_sealer.Header(), position, plain.data() + k * chunk,
                                          static_cast<std::size_t>(size), sealed.data() + out);
                out += static_cast<std::size_t>(size) + sealed::kTagBytes;
            }
            if (!task.out.Write(sealed.data(), out)) {
                return SealStatus::WriteFailed;
            }
            // Counts plain bytes, without tags, so that the sum over all portions comes to the
            // source's size.
            m_sealed.fetch_add(bytes, std::memory_order_relaxed);
        }
        return SealStatus::Ok;
    }

    void Work() {
        const std::size_t chunk = m_sealer.Header().chunkSize;
        // Room for one full step, made once for each worker and used again for every portion it
        // takes.
        std::vector<unsigned char> plain(kChunksPerStep * chunk);
        std::vector<unsigned char> sealed(kChunksPerStep * (chunk + sealed::kTagBytes));
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // A worker leaves only when the queue is empty. After a halt the tasks still
                // queued are taken and counted off without being sealed.
                m_ready.wait(lock, [this] { return m_quit || !m_queue.empty(); });
                if (m_queue.empty()) {
                    return;
                }
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            SealStatus status = m_halt ? SealStatus::Ok : SealPortion(task, plain, sealed);
            // The halt is read again because Ok may stand for a portion cut short, which must be
            // neither closed as finished nor handed back.
            const bool whole = status == SealStatus::Ok && !m_halt;
            // A write error may only show when the file is closed, so a failed close counts as a
            // failed write.
            if (whole && !task.last && !task.out.Close()) {
                status = SealStatus::WriteFailed;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The first failure is the one kept; those that follow from other workers do not
                // replace it.
                if (status != SealStatus::Ok && m_failure == SealStatus::Ok) {
                    m_failure = status;
                    m_halt = true;
                }
                // Handed over before the count falls, under the same lock, so a driver that sees
                // nothing pending finds the file in place.
                if (whole && task.last && status == SealStatus::Ok) {
                    m_last = std::move(task.out);
                }
                --m_pending;
            }
            m_changed.notify_all();
        }
    }

    File& m_source;
    const sealed::SetSealer& m_sealer;
    // Started in the constructor's body, when the members below exist, and joined in the
    // destructor before any of them goes.
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    std::size_t m_pending = 0;
    bool m_quit = false;
    std::atomic<bool> m_halt{false};
    std::atomic<std::int64_t> m_sealed{0};
    SealStatus m_failure = SealStatus::Ok;
    File m_last;
};

}  // namespace

// False means that nothing was handed to a worker and the split can still be written in order.
// True means that the split was dealt with here, whether it was finished, cancelled or failed.
bool SplitWriter::WriteSealedParallel(int workers) {
    Host& host = m_job.ctx.host;
    const sealed::SetSealer& sealer = *m_job.sealing;
    const std::uint32_t chunk = sealer.Header().chunkSize;
    const std::int64_t total = m_job.originalSize;
    const std::int64_t prefix = static_cast<std::int64_t>(sealed::kPortionPrefixBytes);
    // Plain bytes that fit once the bytes ahead of the chunks and room for the end marker are
    // taken off. The first portion has its own count of leading bytes; the later ones share the
    // fixed prefix.
    const std::int64_t firstCapacity =
        sealed::PortionCapacity(m_job.portionSize - m_job.firstPortionBytes - kEndMarkerLength, chunk);
    const std::int64_t laterCapacity =
        sealed::PortionCapacity(m_job.portionSize - prefix - kEndMarkerLength, chunk);
    if (firstCapacity <= 0 || laterCapacity <= 0) {
        return false;  // the writer in order says why
    }
    enum class Ending { Sealed, Cancelled, Prompt };
    Ending ending = Ending::Sealed;
    SealStatus failure = SealStatus::Ok;
    {
        // The pool lives in this block so that its workers are joined before the source they read
        // is closed.
        PortionSealPool pool(m_job.source, sealer, workers);
        if (pool.Workers() == 0) {
            return false;
        }
        // Bounds the portions begun but not finished, and with them the open files: 4 workers have
        // at most 8.
        const std::size_t ahead = 2 * static_cast<std::size_t>(pool.Workers());
        const auto serve = [&] {
            const std::int64_t sealed = pool.Sealed();
            Progress(Percent(sealed, total), Percent(sealed, total), sealed);
            host.Pump();
            return !host.CancelRequested();
        };
        std::int64_t cursor = 0;
        std::int64_t capacity = firstCapacity;
        // Runs at least once, so an empty source still gives one portion, which is the last.
        for (;;) {
            // With 250 bytes, a first capacity of 90 and later ones of 100, the takes are 90, 100
            // and 60. A source that ends just at a capacity makes that portion the last, with no
            // empty one after it.
            const std::int64_t take = std::min(capacity, total - cursor);
            const bool last = cursor + take == total;
            // The file moves to the worker here, so m_job.portion must be opened anew before the
            // driver writes again.
            pool.Add({std::move(m_job.portion), static_cast<std::uint64_t>(m_job.portionNumber), cursor, take,
                      last});
            cursor += take;
            if (!serve()) {
                ending = Ending::Cancelled;
                break;
            }
            if (last || pool.Failure() != SealStatus::Ok) {
                break;
            }
            while (pool.Pending() >= ahead && pool.Failure() == SealStatus::Ok && ending == Ending::Sealed) {
                pool.Wait();
                if (!serve()) {
                    ending = Ending::Cancelled;
                }
            }
            if (ending != Ending::Sealed || pool.Failure() != SealStatus::Ok) {
                break;
            }
            m_job.firstPortionBytes = 0;
            if (!StartNextPortion()) {
                ending = Ending::Prompt;
                break;
            }
            // Written before the portion is handed over, so that the worker's chunks follow it.
            const std::string bytes = sealer.PortionPrefix(static_cast<std::uint64_t>(m_job.portionNumber));
            if (!m_job.portion.Write(bytes.data(), bytes.size())) {
                failure = SealStatus::WriteFailed;
                break;
            }
            capacity = laterCapacity;
        }
        while (ending == Ending::Sealed && pool.Pending() > 0 && pool.Failure() == SealStatus::Ok) {
            pool.Wait();
            if (!serve()) {
                ending = Ending::Cancelled;
            }
        }
        // Changes nothing after a full run, when no portion is pending; otherwise it stops the
        // workers before the block's end joins them.
        pool.Halt();
        if (failure == SealStatus::Ok) {
            failure = pool.Failure();
        }
        // The last portion comes back open at the end of its chunks, ready for the end marker.
        if (ending == Ending::Sealed && failure == SealStatus::Ok) {
            m_job.portion = pool.TakeLast();
        }
    }
    m_job.source.Close();
    // The order decides what is shown: a stop at a prompt comes before a failure, and a failure
    // before a cancel. The host is asked once more, so a cancel that came after the last chunk
    // still counts.
    if (ending == Ending::Prompt) {
        StopAtPrompt();
    } else if (failure == SealStatus::ReadFailed) {
        Fail(EngineMessage::SourceEndedEarly);
    } else if (failure == SealStatus::WriteFailed) {
        FailToWrite();
    } else if (ending == Ending::Cancelled || host.CancelRequested()) {
        CancelPortion();
    } else {
        Progress(100, 100, total);
        FinishSplit();
    }
    return true;
}

}  // namespace zarnik
