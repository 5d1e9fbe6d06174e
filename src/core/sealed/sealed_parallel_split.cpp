// SPDX-License-Identifier: MIT
// The sealed writer of a stored split into portions of a fixed size, on several threads. Every
// portion's plain bytes are a range of the source known before anything is written (each
// portion holds as many whole chunks as its room takes), and every chunk is sealed from its
// position alone: so the portions are independent. The driver thread names and creates them in
// order, writes each one's prefix (every prompt and clash check stays on it), and workers read,
// seal and write each portion whole.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/sealed/sealed_parallel_split.h"
#include "core/sealed/sealed_set.h"
#include "core/split/portion_tasks.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// Chunks a worker reads, seals and writes at once.
constexpr std::size_t kChunksPerStep = 8;

// A worker's room for one step: the chunks' plain bytes and what sealing makes of them.
struct SealBuffers {
    explicit SealBuffers(std::size_t chunk)
        : plain(kChunksPerStep * chunk), sealed(kChunksPerStep * (chunk + sealed::kTagBytes)) {}
    std::vector<unsigned char> plain;
    std::vector<unsigned char> sealed;
};

// Reads the portion's plain bytes from the source, seals them chunk after chunk from their
// position alone and writes them; the last portion's last chunk is marked the set's last.
CopyStatus SealPortion(PortionTaskPool& pool, File& source, const sealed::SetSealer& sealer,
                       SealBuffers& buffers, PortionTaskPool::Task& task) {
    const std::int64_t chunk = sealer.Header().chunkSize;
    const std::int64_t chunks = std::max<std::int64_t>((task.count + chunk - 1) / chunk, 1);
    std::vector<unsigned char>& plain = buffers.plain;
    std::vector<unsigned char>& sealed = buffers.sealed;
    for (std::int64_t first = 0; first < chunks && !pool.Halted();
         first += static_cast<std::int64_t>(kChunksPerStep)) {
        const std::int64_t count = std::min<std::int64_t>(chunks - first, kChunksPerStep);
        const std::int64_t from = first * chunk;
        const std::int64_t bytes = std::min(task.count - from, count * chunk);
        for (std::int64_t got = 0; got < bytes;) {
            const ssize_t n = ::pread(source.Descriptor(), plain.data() + got,
                                      static_cast<std::size_t>(bytes - got), task.offset + from + got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return CopyStatus::ReadFailed;
            }
            got += n;
        }
        std::size_t out = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t index = first + k;
            const std::int64_t size = std::min(chunk, task.count - index * chunk);
            const bool lastOfPortion = index == chunks - 1;
            const sealed::ChunkPosition position{static_cast<std::uint64_t>(task.index) + 1,
                                                 static_cast<std::uint64_t>(index), lastOfPortion,
                                                 lastOfPortion && task.last};
            sealer.Keys().SealChunk(sealer.Header(), position, plain.data() + k * chunk,
                                    static_cast<std::size_t>(size), sealed.data() + out);
            out += static_cast<std::size_t>(size) + sealed::kTagBytes;
        }
        if (!task.out.Write(sealed.data(), out)) {
            return CopyStatus::WriteFailed;
        }
        pool.Advance(bytes);
    }
    return CopyStatus::Ok;
}

}  // namespace

SealedParallelSplit::SealedParallelSplit(SplitWriter& writer) : m_writer(writer), m_job(writer.Job()) {}

bool SealedParallelSplit::Write(int workers) {
    const sealed::SetSealer& sealer = *m_job.sealing;
    const std::uint32_t chunk = sealer.Header().chunkSize;
    const std::int64_t prefix = static_cast<std::int64_t>(sealed::kPortionPrefixBytes);
    const std::int64_t firstCapacity =
        sealed::PortionCapacity(m_job.portionSize - m_job.firstPortionBytes - kEndMarkerLength, chunk);
    const std::int64_t laterCapacity =
        sealed::PortionCapacity(m_job.portionSize - prefix - kEndMarkerLength, chunk);
    if (firstCapacity <= 0 || laterCapacity <= 0) {
        return false;  // the writer in order says why
    }
    std::vector<SealBuffers> buffers;
    buffers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) {
        buffers.emplace_back(chunk);
    }
    const auto seal = [this, &sealer, &buffers](PortionTaskPool& pool, std::size_t worker,
                                                PortionTaskPool::Task& task) {
        return SealPortion(pool, m_job.source, sealer, buffers[worker], task);
    };
    // Each portion holds as many whole chunks as its room takes.
    const auto take = [&](std::int64_t remaining, bool first) {
        const std::int64_t count = std::min(first ? firstCapacity : laterCapacity, remaining);
        return PortionTasks::PortionTake{count, count == remaining};
    };
    const auto begin = [&] {
        const std::string bytes = sealer.PortionPrefix(static_cast<std::uint64_t>(m_job.portionNumber));
        return m_job.portion.Write(bytes.data(), bytes.size()) ? CopyStatus::Ok : CopyStatus::WriteFailed;
    };
    PortionTasks tasks(m_writer);
    const std::optional<PortionTasks::PortionTasksEnd> end = tasks.Run(workers, seal, take, begin);
    if (!end) {
        return false;
    }
    m_job.source.Close();
    tasks.Finish(*end);
    return true;
}

}  // namespace zarnik
