// SPDX-License-Identifier: MIT
// The driver of a split whose portions are independent files: the plain copy of a split into
// portions of a fixed size, and its sealed form. One output file is not written faster by two
// threads, several are.

#include <utility>

#include "core/split/portion_tasks.h"
#include "core/split/split_writer.h"

namespace zarnik {

PortionTasks::PortionTasks(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {}

std::optional<PortionTasks::PortionTasksEnd> PortionTasks::Run(
    int workers, PortionTaskPool::Work work, const std::function<PortionTake(std::int64_t, bool)>& take,
    const std::function<CopyStatus()>& begin) {
    using Ending = PortionTasksEnd::Ending;
    Host& host = m_job.ctx.host;
    const std::int64_t total = m_job.originalSize;
    PortionTasksEnd end;
    PortionTaskPool pool(workers, std::move(work));
    if (pool.Workers() == 0) {
        return std::nullopt;
    }
    // Portions handed over at once: enough to keep every worker busy, few enough that the
    // open files stay few however many portions the set has.
    const std::size_t ahead = 2 * static_cast<std::size_t>(pool.Workers());
    // Shows the progress, serves the window and reads the cancel flag: false on a cancel.
    const auto serve = [&] {
        const std::int64_t done = pool.Done();
        m_writer.Progress(RoundedPercent(done, total), RoundedPercent(done, total), done);
        host.Pump();
        return !host.CancelRequested();
    };
    std::int64_t cursor = 0;
    bool first = true;
    for (;;) {
        const PortionTake next = take(total - cursor, first);
        pool.Add({std::move(m_job.portion), cursor, next.count, next.last,
                  static_cast<std::size_t>(m_job.portionNumber - 1)});
        cursor += next.count;
        if (!serve()) {
            end.ending = Ending::Cancelled;
            break;
        }
        if (next.last || pool.Failure() != CopyStatus::Ok) {
            break;
        }
        while (pool.Pending() >= ahead && pool.Failure() == CopyStatus::Ok && end.ending == Ending::Written) {
            pool.Wait();
            if (!serve()) {
                end.ending = Ending::Cancelled;
            }
        }
        if (end.ending != Ending::Written || pool.Failure() != CopyStatus::Ok) {
            break;
        }
        m_job.firstPortionBytes = 0;
        if (!m_writer.StartNextPortion()) {
            end.ending = Ending::Prompt;
            break;
        }
        end.failure = begin();
        if (end.failure != CopyStatus::Ok) {
            break;
        }
        first = false;
    }
    while (end.ending == Ending::Written && pool.Pending() > 0 && pool.Failure() == CopyStatus::Ok) {
        pool.Wait();
        if (!serve()) {
            end.ending = Ending::Cancelled;
        }
    }
    // The workers end here, before anything is shown; the portions not written are closed.
    pool.Halt();
    if (end.failure == CopyStatus::Ok) {
        end.failure = pool.Failure();
    }
    if (end.ending == Ending::Written && end.failure == CopyStatus::Ok) {
        m_job.portion = pool.TakeLast();
    }
    return end;
}

void PortionTasks::Finish(const PortionTasksEnd& end) {
    using Ending = PortionTasksEnd::Ending;
    if (end.ending == Ending::Prompt) {
        m_writer.StopAtPrompt();
    } else if (end.failure == CopyStatus::ReadFailed) {
        m_writer.Fail(EngineMessage::SourceEndedEarly);
    } else if (end.failure == CopyStatus::WriteFailed) {
        m_writer.FailToWrite();
    } else if (end.ending == Ending::Cancelled || m_job.ctx.host.CancelRequested()) {
        m_writer.CancelPortion();
    } else {
        m_writer.Progress(100, 100, m_job.originalSize);
        m_writer.FinishSplit();
    }
}

}  // namespace zarnik
