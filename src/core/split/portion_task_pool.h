// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/io/file.h"
#include "core/split/split_io.h"

namespace zarnik {

// The workers of a split whose portions are independent files, and the portions handed to
// them: the driver thread creates each portion in order and adds it; a worker writes it whole.
// A portion but the last is closed by its worker (a failed close is a failed write); the last
// is handed back open, at the end of its data, for the end marker. The first failure halts
// every worker.
class PortionTaskPool {
public:
    struct Task {
        File out;
        std::int64_t offset = 0;  // of the portion's data in the source
        std::int64_t count = 0;   // bytes of the source it takes
        bool last = false;        // the set's last portion
        std::size_t index = 0;    // the portion's, from 0
    };
    // Writes one portion's data to task.out, in steps: after each it tells Advance() the source
    // bytes the step took, and once Halted() it ends (Ok) before the next. `worker` (from 0, below
    // the count asked) names the caller's buffers for that worker.
    using Work = std::function<CopyStatus(PortionTaskPool& pool, std::size_t worker, Task& task)>;

    // Starts up to `workers` threads, which block the process's signals (they reach the
    // driver thread as a cancel); where fewer start, fewer write the same bytes.
    PortionTaskPool(int workers, Work work);
    ~PortionTaskPool();
    PortionTaskPool(const PortionTaskPool&) = delete;
    PortionTaskPool& operator=(const PortionTaskPool&) = delete;

    int Workers() const { return static_cast<int>(m_workers.size()); }

    void Add(Task task);
    // Portions handed over and not yet ended.
    std::size_t Pending();
    // Waits until a portion ends, a worker fails or a short interval passes.
    void Wait();
    CopyStatus Failure();
    // Bytes of the source written so far.
    std::int64_t Done() const { return m_done.load(std::memory_order_relaxed); }
    // Every worker ends its portion at its next step; portions not begun are not written.
    void Halt() { m_halt = true; }
    // The last portion, once every portion has ended well.
    File TakeLast();

    // From a Work.
    bool Halted() const { return m_halt; }
    void Advance(std::int64_t bytes) { m_done.fetch_add(bytes, std::memory_order_relaxed); }

private:
    void Serve(std::size_t worker);

    Work m_work;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    std::size_t m_pending = 0;
    bool m_quit = false;
    std::atomic<bool> m_halt{false};
    std::atomic<std::int64_t> m_done{0};
    CopyStatus m_failure = CopyStatus::Ok;
    File m_last;
};

}  // namespace zarnik
