// SPDX-License-Identifier: MIT
// The plain writer on several threads. A plain portion's bytes are a range of the source at an
// offset the cut rule fixes before anything is copied, so the portions are independent files:
// the driver thread names and creates them in order (every prompt and clash check stays on
// it), and workers copy each one in the kernel. One output file is not written faster by two
// threads, several are.

#include <algorithm>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/io/worker_pool.h"
#include "core/split/plain_parallel_split.h"
#include "core/split/portion_tasks.h"
#include "core/split/split_cut.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// A worker copies a portion in steps of this size and looks for a stop between them: a
// portion of any common size is one kernel copy, and a cancel or a failure elsewhere ends a
// worker's copy within one step however large the portion.
constexpr std::int64_t kWorkerStep = std::int64_t{32} << 20;

}  // namespace

PlainParallelSplit::PlainParallelSplit(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {}

int PlainParallelSplit::Workers(const SplitJob& job) {
    // In free-space mode each portion's room is measured once its file exists, on a removable
    // drive each portion waits for its disk, and the checksum file hashes the source in order:
    // those splits copy one portion after another.
    if (job.freeSpaceMode || job.removable || job.digests) {
        return 1;
    }
    const int threads = WorkerThreads(job.request.threads);
    const std::int64_t portions = job.originalSize / std::max<std::int64_t>(job.portionSize, 1) + 1;
    const int workers =
        static_cast<int>(std::min<std::int64_t>({threads, MaxDeflateThreads(kDeflateBlock), portions}));
    if (workers <= 1) {
        return 1;
    }
    // The portions are created while others are still being written: each would find the
    // room the copies in flight are about to take. With room for the whole set and one portion
    // more, the portion-by-portion space question would never be asked; without it the split
    // copies in order and asks it as it comes.
    const std::int64_t free = job.ctx.drives.FreeSpace(job.destination);
    if (free < job.originalSize + kEndMarkerLength + job.portionSize) {
        return 1;
    }
    return workers;
}

bool PlainParallelSplit::Write(int workers) {
    // Each worker's buffer (for a copy the kernel refuses) is made here, where a lack of memory
    // reaches the split's own handling.
    std::vector<RangeCopier> copiers;
    copiers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) {
        copiers.emplace_back(m_job.request.ioChunk);
    }
    const auto copy = [this, &copiers](PortionTaskPool& pool, std::size_t worker,
                                       PortionTaskPool::Task& task) {
        CopyStatus status = CopyStatus::Ok;
        for (std::int64_t done = 0; done < task.count && !pool.Halted();) {
            const std::int64_t n = std::min(task.count - done, kWorkerStep);
            status = copiers[worker].Copy(m_job.source, task.offset + done, task.out, n);
            // Told of each range once it is copied; a companion that cannot take it fails the copy.
            if (status == CopyStatus::Ok && !m_writer.Feed().TellWritten(task.index, task.offset + done, n)) {
                status = CopyStatus::ReadFailed;
            }
            if (status != CopyStatus::Ok) {
                break;
            }
            done += n;
            pool.Advance(n);
        }
        return status;
    };
    const auto take = [this](std::int64_t remaining, bool first) {
        const std::int64_t room = first ? m_job.portionSize - m_job.firstPortionBytes : m_job.portionSize;
        const CutDecision cut = DecideCut(remaining, room, CutWriter::Plain);
        return PortionTasks::PortionTake{cut.last ? remaining : cut.take, cut.last};
    };
    PortionTasks tasks(m_writer);
    const std::optional<PortionTasks::PortionTasksEnd> end =
        tasks.Run(workers, copy, take, [] { return CopyStatus::Ok; });
    if (!end) {
        return false;
    }
    tasks.Finish(*end);
    return true;
}

}  // namespace zarnik
