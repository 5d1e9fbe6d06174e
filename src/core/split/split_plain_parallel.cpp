// SPDX-License-Identifier: MIT
// The plain writer on several threads. A plain portion's bytes are a range of the source at an
// offset the cut rule fixes before anything is copied, so the portions are independent files:
// the driver thread names and creates them in order (every prompt and clash check stays on
// it), and workers copy each one in the kernel. One output file is not written faster by two
// threads, several are.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/io/worker_pool.h"
#include "core/split/split_cut.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// A worker copies a portion in steps of this size and looks for a stop between them: a
// portion of any common size is one kernel copy, and a cancel or a failure elsewhere ends a
// worker's copy within one step however large the portion.
constexpr std::int64_t kWorkerStep = std::int64_t{32} << 20;
// How long the driver thread waits for a portion to end before it serves the window again.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

std::int64_t Percent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? (part * 100 + whole / 2) / whole : 0;
}

// The workers and the portions handed to them. A portion but the last is closed by its worker
// (a failed close is a failed write); the last is handed back open, at the end of its data,
// for the end marker.
class PortionCopyPool {
public:
    struct Task {
        File out;
        std::int64_t offset = 0;
        std::int64_t count = 0;
        bool last = false;
        std::size_t index = 0;  // the portion's, from 0
    };
    // Told of each range once it is copied (SplitWriter::TellWritten); false fails the copy.
    using Written = std::function<bool(std::size_t index, std::int64_t offset, std::int64_t count)>;

    PortionCopyPool(File& source, int workers, std::size_t bufferSize, Written written)
        : m_source(source), m_written(std::move(written)) {
        // Each worker's buffer (for a copy the kernel refuses) is made here, where a lack of
        // memory reaches the split's own handling.
        m_copiers.reserve(static_cast<std::size_t>(workers));
        m_workers.reserve(static_cast<std::size_t>(workers));
        for (int i = 0; i < workers; ++i) {
            m_copiers.emplace_back(bufferSize);
        }
        const WorkerSignalMask mask;
        try {
            for (int i = 0; i < workers; ++i) {
                m_workers.emplace_back([this, i] { Work(m_copiers[static_cast<std::size_t>(i)]); });
            }
        } catch (const std::system_error&) {
            // Fewer workers copy the same bytes; with none the caller copies alone.
        }
    }

    ~PortionCopyPool() {
        m_halt = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_workers) {
            t.join();
        }
    }

    PortionCopyPool(const PortionCopyPool&) = delete;
    PortionCopyPool& operator=(const PortionCopyPool&) = delete;

    int Workers() const { return static_cast<int>(m_workers.size()); }

    void Add(Task task) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(task));
            ++m_pending;
        }
        m_ready.notify_one();
    }

    // Portions handed over and not yet ended.
    std::size_t Pending() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending;
    }

    // Waits until a portion ends or the interval passes.
    void Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::size_t pending = m_pending;
        m_changed.wait_for(lock, kServeInterval,
                           [&] { return m_pending != pending || m_failure != CopyStatus::Ok; });
    }

    CopyStatus Failure() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failure;
    }

    std::int64_t Copied() const { return m_copied.load(std::memory_order_relaxed); }

    // Every worker ends its copy at its next step; portions not begun are not copied.
    void Halt() { m_halt = true; }

    // The last portion, once every portion has ended well.
    File TakeLast() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_last);
    }

private:
    void Work(RangeCopier& copier) {
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [this] { return m_quit || !m_queue.empty(); });
                if (m_queue.empty()) {
                    return;
                }
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            CopyStatus status = CopyStatus::Ok;
            std::int64_t done = 0;
            while (done < task.count && !m_halt) {
                const std::int64_t n = std::min(task.count - done, kWorkerStep);
                status = copier.Copy(m_source, task.offset + done, task.out, n);
                if (status == CopyStatus::Ok && !m_written(task.index, task.offset + done, n)) {
                    status = CopyStatus::ReadFailed;
                }
                if (status != CopyStatus::Ok) {
                    break;
                }
                done += n;
                m_copied.fetch_add(n, std::memory_order_relaxed);
            }
            const bool whole = status == CopyStatus::Ok && done == task.count;
            if (whole && !task.last && !task.out.Close()) {
                status = CopyStatus::WriteFailed;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (status != CopyStatus::Ok && m_failure == CopyStatus::Ok) {
                    m_failure = status;
                    m_halt = true;
                }
                if (whole && task.last && status == CopyStatus::Ok) {
                    m_last = std::move(task.out);
                }
                --m_pending;
            }
            m_changed.notify_all();
        }
    }

    File& m_source;
    Written m_written;
    std::vector<RangeCopier> m_copiers;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    std::size_t m_pending = 0;
    bool m_quit = false;
    std::atomic<bool> m_halt{false};
    std::atomic<std::int64_t> m_copied{0};
    CopyStatus m_failure = CopyStatus::Ok;
    File m_last;
};

}  // namespace

int SplitWriter::PlainWorkers() const {
    // In free-space mode each portion's room is measured once its file exists, on a removable
    // drive each portion waits for its disk, and the checksum file hashes the source in order:
    // those splits copy one portion after another.
    if (m_job.freeSpaceMode || m_job.removable || m_job.digests) {
        return 1;
    }
    const int threads = WorkerThreads(m_job.request.threads);
    const std::int64_t portions = m_job.originalSize / std::max<std::int64_t>(m_job.portionSize, 1) + 1;
    const int workers =
        static_cast<int>(std::min<std::int64_t>({threads, MaxDeflateThreads(kDeflateBlock), portions}));
    if (workers <= 1) {
        return 1;
    }
    // The portions are created while others are still being written: each would find the
    // room the copies in flight are about to take. With room for the whole set and one portion
    // more, the portion-by-portion space question would never be asked; without it the split
    // copies in order and asks it as it comes.
    const std::int64_t free = m_job.ctx.drives.FreeSpace(m_job.destination);
    if (free < m_job.originalSize + kEndMarkerLength + m_job.portionSize) {
        return 1;
    }
    return workers;
}

bool SplitWriter::WritePlainParallel(int workers) {
    Host& host = m_job.ctx.host;
    const std::int64_t total = m_job.originalSize;
    enum class Ending { Copied, Cancelled, Prompt };
    Ending ending = Ending::Copied;
    CopyStatus failure = CopyStatus::Ok;
    {
        PortionCopyPool pool(m_job.source, workers, m_job.request.ioChunk,
                             [this](std::size_t index, std::int64_t offset, std::int64_t count) {
                                 return TellWritten(index, offset, count);
                             });
        if (pool.Workers() == 0) {
            return false;
        }
        // Portions handed over at once: enough to keep every worker busy, few enough that the
        // open files stay few however many portions the set has.
        const std::size_t ahead = 2 * static_cast<std::size_t>(pool.Workers());
        // Shows the progress, serves the window and reads the cancel flag: false on a cancel.
        const auto serve = [&] {
            const std::int64_t copied = pool.Copied();
            Progress(Percent(copied, total), Percent(copied, total), copied);
            host.Pump();
            return !host.CancelRequested();
        };
        std::int64_t cursor = 0;
        std::int64_t room = m_job.portionSize - m_job.firstPortionBytes;
        for (;;) {
            const CutDecision cut = DecideCut(total - cursor, room, CutWriter::Plain);
            const std::int64_t take = cut.last ? total - cursor : cut.take;
            pool.Add({std::move(m_job.portion), cursor, take, cut.last,
                      static_cast<std::size_t>(m_job.portionNumber - 1)});
            cursor += take;
            if (!serve()) {
                ending = Ending::Cancelled;
                break;
            }
            if (cut.last || pool.Failure() != CopyStatus::Ok) {
                break;
            }
            while (pool.Pending() >= ahead && pool.Failure() == CopyStatus::Ok && ending == Ending::Copied) {
                pool.Wait();
                if (!serve()) {
                    ending = Ending::Cancelled;
                }
            }
            if (ending != Ending::Copied || pool.Failure() != CopyStatus::Ok) {
                break;
            }
            m_job.firstPortionBytes = 0;
            if (!StartNextPortion()) {
                ending = Ending::Prompt;
                break;
            }
            room = m_job.portionSize;
        }
        while (ending == Ending::Copied && pool.Pending() > 0 && pool.Failure() == CopyStatus::Ok) {
            pool.Wait();
            if (!serve()) {
                ending = Ending::Cancelled;
            }
        }
        // The workers end here, before anything is shown; the portions not copied are closed.
        pool.Halt();
        failure = pool.Failure();
        if (ending == Ending::Copied && failure == CopyStatus::Ok) {
            m_job.portion = pool.TakeLast();
        }
    }
    // Whatever stops the split removes every file it wrote; the message is said once.
    if (ending == Ending::Prompt) {
        StopAtPrompt();
    } else if (failure == CopyStatus::ReadFailed) {
        Fail(EngineMessage::SourceEndedEarly);
    } else if (failure == CopyStatus::WriteFailed) {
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
