// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/deflate/deflate_stream.h"

namespace zarnik {

// The memory that the blocks in flight of one BlockDeflate and its workers' deflate states
// may take together. More threads than fit would only queue for the same cores, and a number
// given on a command line must not turn into gigabytes.
inline constexpr std::size_t kDeflateMemoryBudget = std::size_t{64} << 20;
// The most worker threads whose memory, for blocks of `blockSize` bytes, stays within
// kDeflateMemoryBudget; at least 1. BlockDeflate never starts more.
int MaxDeflateThreads(std::size_t blockSize);

// Deflates on several threads into ONE stream in the zlib format that any inflater reads as
// usual: the source is cut into blocks of `blockSize` bytes, each compressed as raw deflate
// primed with the 32 KiB before it and ended on a byte boundary (the last one finishes the
// stream) by a BlockEncoder: zlib at the level, ISA-L at Fastest when the build has it, and
// stored blocks for data that deflate cannot make smaller. The blocks follow one zlib header,
// and one Adler-32 combined from the blocks' values closes the stream. The bytes depend on
// the level and the block size only, never on the number of threads or on timing.
//
// Feed and Finish run on the caller's thread, and so does the sink, in stream order. At most
// two blocks per thread are in flight, and at most MaxDeflateThreads threads work. Destroying the object
// stops the workers promptly.
class BlockDeflate {
public:
    using Status = DeflateStream::Status;

    BlockDeflate(CompressionLevel level, int threads, std::size_t blockSize, ByteSink sink);
    ~BlockDeflate();
    BlockDeflate(const BlockDeflate&) = delete;
    BlockDeflate& operator=(const BlockDeflate&) = delete;

    Status Feed(const unsigned char* data, std::size_t size);
    Status Finish();

private:
    struct Job;

    void Submit(bool last);
    Status Emit(Job& job);
    Status WaitFront();
    Status EmitReady();
    void Work();

    const int m_level;
    const std::size_t m_blockSize;
    const std::size_t m_maxInFlight;
    ByteSink m_sink;

    // The block being gathered: the dictionary (up to 32 KiB), then up to m_blockSize bytes.
    std::vector<unsigned char> m_gather;
    std::size_t m_dictionary = 0;
    bool m_headerSent = false;
    std::uint32_t m_adler = 1;
    Status m_failed = Status::Ok;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_jobDone;
    std::deque<std::unique_ptr<Job>> m_inFlight;  // in stream order
    std::vector<std::unique_ptr<Job>> m_spare;    // emitted, their buffers kept for the next
    std::size_t m_nextToStart = 0;                // index into m_inFlight of the first unclaimed job
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

// The split's deflater for `threads`: on one thread the one zlib stream over the whole source,
// fed without flushing; on several, BlockDeflate. Destroying it ends the worker threads.
class SplitDeflate {
public:
    using Status = DeflateStream::Status;

    SplitDeflate(CompressionLevel level, int threads, std::size_t blockSize, ByteSink sink);
    Status Feed(const unsigned char* data, std::size_t size);
    Status Finish();

private:
    std::unique_ptr<DeflateStream> m_one;
    std::unique_ptr<BlockDeflate> m_blocks;
};

}  // namespace zarnik
