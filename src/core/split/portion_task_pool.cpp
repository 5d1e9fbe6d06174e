// SPDX-License-Identifier: MIT
#include "core/split/portion_task_pool.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "core/io/worker_pool.h"

namespace zarnik {
namespace {

// How long the driver thread waits for a portion to end before it serves the window again.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

}  // namespace

PortionTaskPool::PortionTaskPool(int workers, Work work) : m_work(std::move(work)) {
    m_workers.reserve(static_cast<std::size_t>(workers));
    // Set before the first thread starts, because a new thread inherits the signal mask of the
    // thread that creates it.
    const WorkerSignalMask mask;
    try {
        for (int i = 0; i < workers; ++i) {
            m_workers.emplace_back([this, i] { Serve(static_cast<std::size_t>(i)); });
        }
    } catch (const std::system_error&) {
        // Fewer workers write the same bytes; with none the caller writes alone.
    }
}

PortionTaskPool::~PortionTaskPool() {
    // Halting first lets a worker in the middle of a portion stop at its next step, so the joins
    // below do not wait for whole copies.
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

void PortionTaskPool::Add(Task task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
        // Counts portions queued and portions being written, so it falls only when Serve is done
        // with one, not when it leaves the queue.
        ++m_pending;
    }
    m_ready.notify_one();
}

std::size_t PortionTaskPool::Pending() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

void PortionTaskPool::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait compares with the count on entry: with 3 pending it wakes at 2. Once a failure is
    // recorded it returns at once.
    const std::size_t pending = m_pending;
    m_changed.wait_for(lock, kServeInterval,
                       [&] { return m_pending != pending || m_failure != CopyStatus::Ok; });
}

CopyStatus PortionTaskPool::Failure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

File PortionTaskPool::TakeLast() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_last);
}

void PortionTaskPool::Serve(std::size_t worker) {
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            // Empty here means m_quit is set. Portions still queued at that point are taken first,
            // and end quickly because m_halt is set too.
            if (m_queue.empty()) {
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the lock, so that portions are written side by side.
        CopyStatus status = m_work(*this, worker, task);
        // A halted portion is left unfinished: the split that halts removes it.
        const bool whole = status == CopyStatus::Ok && !Halted();
        if (whole && !task.last && !task.out.Close()) {
            status = CopyStatus::WriteFailed;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the first failure is kept; later ones do not replace it.
            if (status != CopyStatus::Ok && m_failure == CopyStatus::Ok) {
                m_failure = status;
                m_halt = true;
            }
            if (whole && task.last && status == CopyStatus::Ok) {
                m_last = std::move(task.out);
            }
            // Lowered under the same lock that stores m_failure and m_last, so a caller who sees 0
            // pending finds both settled.
            --m_pending;
        }
        m_changed.notify_all();
    }
}

}  // namespace zarnik
