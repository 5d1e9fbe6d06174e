// SPDX-License-Identifier: MIT
#include "core/io/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <system_error>

namespace zarnik {

// Counts the CPUs the process may run on and keeps a fixed set of threads that work through
// indexed tasks. RunTicked publishes a task and its count under m_mutex and wakes the workers
// through m_ready; a worker claims the next index under the lock and runs it unlocked. Ticks and
// the end of the last task both reach the waiting caller through m_done. Without threads, tasks
// and their ticks run directly on the caller.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) {
            return n;
        }
    }
    // A mask larger than cpu_set_t (over 1024 CPUs) is asked for in a buffer of its size.
    for (int cpus = 2048; cpus <= 65536; cpus *= 2) {
        cpu_set_t* big = CPU_ALLOC(static_cast<unsigned>(cpus));
        if (big == nullptr) {
            break;
        }
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<unsigned>(cpus));
        CPU_ZERO_S(size, big);
        // A failed call counts as 0 CPUs, so the loop goes on to the next doubling: 2048, 4096, up
        // to 65536.
        const int n = ::sched_getaffinity(0, size, big) == 0 ? CPU_COUNT_S(size, big) : 0;
        CPU_FREE(big);
        if (n > 0) {
            return n;
        }
    }
    return 1;
}

WorkerSignalMask::WorkerSignalMask() {
    sigset_t block;
    sigfillset(&block);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
        sigdelset(&block, fault);
    }
    ::pthread_sigmask(SIG_BLOCK, &block, &m_old);
}

WorkerSignalMask::~WorkerSignalMask() {
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

int WorkerThreads(int asked) {
    return asked > 0 ? asked : UsableCores();
}

WorkerPool::WorkerPool(int threads) {
    // One thread even on one core: the caller stays free to show progress while it works.
    const int wanted = std::max(1, std::min(WorkerThreads(threads), UsableCores()));
    // Must precede the thread starts, since a thread inherits its creator's mask; the caller's own
    // mask returns when the constructor ends.
    const WorkerSignalMask mask;
    try {
        m_threads.reserve(static_cast<std::size_t>(wanted));
        for (int i = 0; i < wanted; ++i) {
            m_threads.emplace_back([this] { Work(); });
        }
    } catch (const std::system_error&) {
        // Fewer threads run the same tasks.
    }
}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, so a worker between testing its condition and sleeping cannot miss
        // the wake-up.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void WorkerPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return m_quit || (m_task != nullptr && m_next < m_count); });
        if (m_quit) {
            return;
        }
        const std::size_t index = m_next++;
        // The reference stays valid while unlocked: m_running keeps RunTicked from returning, and
        // the caller's function outlives that call.
        const std::function<void(std::size_t)>& task = *m_task;
        ++m_running;
        lock.unlock();
        task(index);
        lock.lock();
        --m_running;
        // Both tests are needed: with 3 tasks on 2 threads, m_next is 3 once the last index is
        // claimed, though two tasks may still be running.
        if (m_next >= m_count && m_running == 0) {
            m_done.notify_all();
        }
    }
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
    RunTicked(count, task, {});
}

void WorkerPool::Tick() {
    if (m_threads.empty()) {
        // The tasks run on the caller: it answers at once.
        if (m_tick != nullptr && *m_tick && !m_stopped && !(*m_tick)()) {
            m_stopped = true;
        }
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // A count, not a flag, so ticks made before the caller wakes are not merged.
        ++m_ticks;
    }
    m_done.notify_all();
}

bool WorkerPool::RunTicked(std::size_t count, const std::function<void(std::size_t)>& task,
                           const std::function<bool()>& tick) {
    m_stopped = false;
    if (m_threads.empty()) {
        m_tick = &tick;
        for (std::size_t i = 0; i < count; ++i) {
            task(i);
        }
        m_tick = nullptr;
        return !m_stopped;
    }
    std::unique_lock lock(m_mutex);
    m_task = &task;
    m_next = 0;
    m_count = count;
    m_running = 0;
    m_ticks = 0;
    lock.unlock();
    m_ready.notify_all();
    lock.lock();
    std::size_t answered = 0;
    for (;;) {
        m_done.wait(lock, [&] { return m_ticks > answered || (m_next >= m_count && m_running == 0); });
        // Pending ticks come before the end: with all tasks ended, 5 ticks made and 3 answered,
        // the loop turns twice more before it breaks.
        if (m_ticks > answered) {
            ++answered;
            if (tick && !m_stopped) {
                // Unlocked so that workers can claim tasks and tick while the callback runs.
                lock.unlock();
                const bool more = tick();
                lock.lock();
                if (!more) {
                    m_stopped = true;
                }
            }
            continue;
        }
        break;  // every task has ended and every tick is answered
    }
    m_task = nullptr;
    m_count = 0;
    m_next = 0;
    return !m_stopped;
}

}  // namespace zarnik
