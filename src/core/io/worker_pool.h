// SPDX-License-Identifier: MIT
#pragma once

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarnik {

// The CPUs this process may run on (its affinity mask), at least 1: a job never starts more
// busy threads than these, whatever the machine has.
int UsableCores();

// The threads a job runs on: `asked` when it is a count (a test's or the command line's), else
// (0) one per usable core. Every job that starts threads takes its number from here.
int WorkerThreads(int asked);

// While one lives, the calling thread blocks the signals sent to the process (Ctrl+C,
// termination; not the faults). Threads started meanwhile inherit the mask, so those signals
// reach the thread that runs the job, which turns them into a cancel.
class WorkerSignalMask {
public:
    WorkerSignalMask();
    ~WorkerSignalMask();
    WorkerSignalMask(const WorkerSignalMask&) = delete;
    WorkerSignalMask& operator=(const WorkerSignalMask&) = delete;

private:
    sigset_t m_old;
};

// A few threads started once and given task after task: a job's hashing and arithmetic run
// on the same threads from start to end instead of on new ones for every step. The calling
// thread hands out the work and waits; it never takes a task itself, so that it stays free to
// show progress. The threads block the process's signals (they reach the caller, which turns
// them into a cancel).
class WorkerPool {
public:
    // WorkerThreads(threads) workers, never more than UsableCores(). Where no thread can be
    // started the caller runs the tasks itself.
    explicit WorkerPool(int threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads that run tasks (1 also when the caller runs them).
    int Threads() const { return m_threads.empty() ? 1 : static_cast<int>(m_threads.size()); }

    // Runs task(0) … task(count - 1), in any order and side by side, and returns once all
    // have ended.
    void Run(std::size_t count, const std::function<void(std::size_t)>& task);
    // As Run, the calling thread answering the tasks' ticks meanwhile: `tick` is called once
    // for every Tick() a task makes, so that how often it is called depends on the work alone,
    // never on the timing, until it answers false. Stopped() then tells the tasks, which end
    // as soon as they can. False when `tick` answered false.
    bool RunTicked(std::size_t count, const std::function<void(std::size_t)>& task,
                   const std::function<bool()>& tick);
    // From a task: a step of work is done.
    void Tick();
    bool Stopped() const { return m_stopped.load(std::memory_order_relaxed); }

private:
    void Work();

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_done;
    const std::function<void(std::size_t)>* m_task = nullptr;
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    std::size_t m_running = 0;
    bool m_quit = false;
    std::size_t m_ticks = 0;                        // made by the tasks of this run
    const std::function<bool()>* m_tick = nullptr;  // when the tasks run on the caller
    std::atomic<bool> m_stopped{false};
};

}  // namespace zarnik
