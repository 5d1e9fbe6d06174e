// SPDX-License-Identifier: MIT
#include "core/deflate/block_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>

#include "core/deflate/block_encoder.h"
#include "core/io/worker_pool.h"

namespace zarnik {
namespace {

// The deflate window: each block may refer this far back into the block before it.
constexpr std::size_t kWindow = 32768;

// RFC 1950 header as zlib writes it for the level: method 8 with a 32 KiB window, the level
// class in FLEVEL, no preset dictionary, and the check bits.
void ZlibHeader(int level, unsigned char out[2]) {
    unsigned levelClass = 2;
    if (level == Z_DEFAULT_COMPRESSION) {
        levelClass = 2;
    } else if (level < 2) {
        levelClass = 0;
    } else if (level < 6) {
        levelClass = 1;
    } else if (level > 6) {
        levelClass = 3;
    }
    unsigned header = (0x78u << 8) | (levelClass << 6);
    header += 31 - header % 31;
    out[0] = static_cast<unsigned char>(header >> 8);
    out[1] = static_cast<unsigned char>(header & 0xff);
}

}  // namespace

int MaxDeflateThreads(std::size_t blockSize) {
    // A worker has two blocks in flight, each holding its input (the 32 KiB before it and the
    // block) and room for its output (deflate's bound), and keeps its own deflate state (about
    // 270 KiB at memory level 8 and a 32 KiB window). The caller gathers one more block.
    constexpr std::size_t kDeflateState = 320 * 1024;
    const std::size_t input = kWindow + blockSize;
    const std::size_t output = compressBound(static_cast<uLong>(blockSize)) + 64;
    const std::size_t perThread = 2 * (input + output) + kDeflateState;
    if (input >= kDeflateMemoryBudget) {
        return 1;
    }
    return static_cast<int>(std::max<std::size_t>((kDeflateMemoryBudget - input) / perThread, 1));
}

struct BlockDeflate::Job {
    std::vector<unsigned char> input;  // the dictionary, then the block's data
    std::size_t dictionary = 0;
    bool last = false;
    std::vector<unsigned char> output;
    std::size_t produced = 0;
    std::uint32_t adler = 1;
    bool done = false;
    bool failed = false;
};

BlockDeflate::BlockDeflate(CompressionLevel level, int threads, std::size_t blockSize, ByteSink sink)
    : m_level(ZlibLevel(level)),
      m_blockSize(std::max<std::size_t>(blockSize, 1)),
      m_maxInFlight(2 * static_cast<std::size_t>(std::clamp(threads, 1, MaxDeflateThreads(m_blockSize)))),
      m_sink(std::move(sink)) {
    m_gather.reserve(m_blockSize);
    const int count = static_cast<int>(m_maxInFlight / 2);
    const WorkerSignalMask mask;
    try {
        for (int i = 0; i < count; ++i) {
            m_workers.emplace_back([this] { Work(); });
        }
    } catch (const std::system_error&) {
        // Fewer threads give the same bytes; none at all cannot work.
        if (m_workers.empty()) {
            throw;
        }
    }
}

BlockDeflate::~BlockDeflate() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_workReady.notify_all();
    for (std::thread& t : m_workers) {
        t.join();
    }
}

void BlockDeflate::Work() {
    BlockEncoder encoder(m_level);
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workReady.wait(lock, [&] { return m_stop || m_nextToStart < m_inFlight.size(); });
            if (m_stop) {
                break;
            }
            job = m_inFlight[m_nextToStart++].get();
        }
        job->adler = Adler32(1, job->input.data() + job->dictionary, job->input.size() - job->dictionary);
        const bool ok = encoder.Encode(job->input.data(), job->dictionary, job->input.size(), job->last,
                                       job->output, job->produced, m_stop);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            job->done = true;
            job->failed = !ok;
        }
        m_jobDone.notify_all();
    }
}

BlockDeflate::Status BlockDeflate::Feed(const unsigned char* data, std::size_t size) {
    while (size > 0 && m_failed == Status::Ok) {
        if (m_gather.size() - m_dictionary == m_blockSize) {
            // More data follows, so the gathered block is not the last.
            Submit(false);
            continue;
        }
        const std::size_t take = std::min(size, m_blockSize - (m_gather.size() - m_dictionary));
        m_gather.insert(m_gather.end(), data, data + take);
        data += take;
        size -= take;
    }
    if (m_failed == Status::Ok) {
        m_failed = EmitReady();
    }
    return m_failed;
}

BlockDeflate::Status BlockDeflate::Finish() {
    if (m_failed != Status::Ok) {
        return m_failed;
    }
    Submit(true);
    while (m_failed == Status::Ok && !m_inFlight.empty()) {
        m_failed = WaitFront();
    }
    return m_failed;
}

void BlockDeflate::Submit(bool last) {
    while (m_failed == Status::Ok && m_inFlight.size() >= m_maxInFlight) {
        m_failed = WaitFront();
    }
    if (m_failed != Status::Ok) {
        return;
    }
    // A job emitted earlier lends its buffers, whose pages are already in place: fresh ones
    // for every block would cost a page fault and a page of zeros per 4 KiB of the source.
    std::unique_ptr<Job> job;
    if (m_spare.empty()) {
        job = std::make_unique<Job>();
    } else {
        job = std::move(m_spare.back());
        m_spare.pop_back();
    }
    job->dictionary = m_dictionary;
    job->last = last;
    job->produced = 0;
    job->done = false;
    job->failed = false;
    // The next block is primed with the 32 KiB of the source before it.
    std::vector<unsigned char> next = std::move(job->input);
    next.clear();
    if (!last) {
        const std::size_t keep = std::min(kWindow, m_gather.size());
        next.reserve(keep + m_blockSize);
        next.assign(m_gather.end() - static_cast<std::ptrdiff_t>(keep), m_gather.end());
    }
    job->input = std::move(m_gather);
    m_gather = std::move(next);
    m_dictionary = m_gather.size();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight.push_back(std::move(job));
    }
    m_workReady.notify_one();
}

BlockDeflate::Status BlockDeflate::WaitFront() {
    std::unique_ptr<Job> job;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobDone.wait(lock, [&] { return m_inFlight.front()->done; });
        job = std::move(m_inFlight.front());
        m_inFlight.pop_front();
        --m_nextToStart;
    }
    const Status s = Emit(*job);
    m_spare.push_back(std::move(job));
    return s;
}

BlockDeflate::Status BlockDeflate::EmitReady() {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_inFlight.empty() || !m_inFlight.front()->done) {
                return Status::Ok;
            }
            job = std::move(m_inFlight.front());
            m_inFlight.pop_front();
            --m_nextToStart;
        }
        const Status s = Emit(*job);
        m_spare.push_back(std::move(job));
        if (s != Status::Ok) {
            return s;
        }
    }
}

BlockDeflate::Status BlockDeflate::Emit(Job& job) {
    if (job.failed) {
        return Status::ZlibFailed;
    }
    if (!m_headerSent) {
        unsigned char header[2];
        ZlibHeader(m_level, header);
        if (!m_sink(header, 2)) {
            return Status::SinkFailed;
        }
        m_headerSent = true;
    }
    if (job.produced > 0 && !m_sink(job.output.data(), job.produced)) {
        return Status::SinkFailed;
    }
    m_adler = static_cast<std::uint32_t>(
        adler32_combine(m_adler, job.adler, static_cast<z_off_t>(job.input.size() - job.dictionary)));
    if (job.last) {
        const unsigned char trailer[4] = {
            static_cast<unsigned char>(m_adler >> 24), static_cast<unsigned char>(m_adler >> 16),
            static_cast<unsigned char>(m_adler >> 8), static_cast<unsigned char>(m_adler)};
        if (!m_sink(trailer, 4)) {
            return Status::SinkFailed;
        }
    }
    return Status::Ok;
}

SplitDeflate::SplitDeflate(CompressionLevel level, int threads, std::size_t blockSize, ByteSink sink) {
    if (threads <= 1) {
        m_one = std::make_unique<DeflateStream>(level, std::move(sink));
    } else {
        m_blocks = std::make_unique<BlockDeflate>(level, threads, blockSize, std::move(sink));
    }
}

SplitDeflate::Status SplitDeflate::Feed(const unsigned char* data, std::size_t size) {
    return m_one ? m_one->Feed(data, size) : m_blocks->Feed(data, size);
}

SplitDeflate::Status SplitDeflate::Finish() {
    return m_one ? m_one->Finish() : m_blocks->Finish();
}

}  // namespace zarnik
