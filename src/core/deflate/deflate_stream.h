// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zarnik {

// Talks to zlib, with block_deflate.h for deflate on several threads. One stream in the zlib
// format (header, deflate data, Adler-32 trailer). Output goes to a sink, which returns false
// to stop with a failure.
using ByteSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Source bytes per independently compressed block of a split on several threads
// (BlockDeflate). A block is primed with the 32 KiB before it, which costs about as much as
// compressing 32 KiB more: at 1 MiB that is a few percent of the work, and the sync flush that
// ends a block adds a few bytes. Larger blocks would add memory (two blocks in flight per
// thread) and leave threads idle at the end of small files.
inline constexpr std::size_t kDeflateBlock = std::size_t{1} << 20;

// The three levels of the compression choice.
enum class CompressionLevel { Fastest, Normal, Best };
int ZlibLevel(CompressionLevel level);

class DeflateStream {
public:
    enum class Status { Ok, SinkFailed, ZlibFailed };

    DeflateStream(CompressionLevel level, ByteSink sink);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Feeds input without flushing.
    Status Feed(const unsigned char* data, std::size_t size);
    // Flushes the remaining output and the trailer.
    Status Finish();

private:
    Status Run(int flush);
    // ISA-L's level 1 (the Fastest level, in a build with it): the input in hand, or the end.
    Status RunIsal(bool finish);
    Status FeedIsal(const unsigned char* data, std::size_t size);
    struct State;
    std::unique_ptr<State> m_state;
    ByteSink m_sink;
};

// Inflates one zlib stream fed in pieces. Done() once the trailer has been checked.
class InflateStream {
public:
    enum class Status { Ok, SinkFailed, DataError };

    explicit InflateStream(ByteSink sink);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    Status Feed(const unsigned char* data, std::size_t size);
    bool Done() const { return m_done; }

private:
    // Inflates on the caller's thread alone (the build with ISA-L, for data that inflates to
    // little more than its size).
    Status FeedHere(const unsigned char* data, std::size_t size);
    struct State;
    std::unique_ptr<State> m_state;
    ByteSink m_sink;
    bool m_done = false;
};

}  // namespace zarnik
