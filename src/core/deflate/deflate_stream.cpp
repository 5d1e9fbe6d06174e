// SPDX-License-Identifier: MIT
#include "core/deflate/deflate_stream.h"

#include <zlib.h>
#ifdef ZARNIK_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cstdint>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace zarnik {
namespace {

constexpr std::size_t kOutChunk = 256 * 1024;

// The pieces in which ISA-L's deflate gets its input.
constexpr std::size_t kIsalPiece = 256 * 1024;

// zlib counts in uInt; feed large inputs in pieces it can hold.
constexpr std::size_t kMaxIn = std::numeric_limits<uInt>::max() / 2;

}  // namespace

int ZlibLevel(CompressionLevel level) {
    switch (level) {
        case CompressionLevel::Fastest:
            return Z_BEST_SPEED;
        case CompressionLevel::Normal:
            return Z_DEFAULT_COMPRESSION;
        case CompressionLevel::Best:
            return Z_BEST_COMPRESSION;
    }
    return Z_DEFAULT_COMPRESSION;
}

// The Fastest level is ISA-L's level 1 when the build has it, as in the blocks of a split on
// several threads: several times faster than zlib's level 1, the output about the same size.
// It is still one stream in the zlib format over the whole input. Its output depends on how
// the input is handed to it, so it always gets the input in pieces of kIsalPiece bytes from
// the start of the stream (gathered here when the caller's come in other sizes): the same
// input gives the same bytes however the caller feeds it.
struct DeflateStream::State {
    z_stream z{};
    bool ready = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(kOutChunk);
#ifdef ZARNIK_HAVE_ISAL
    bool isal = false;
    isal_zstream s{};
    std::vector<std::uint8_t> levelBuffer;
    // The start of the next piece, while it is shorter than kIsalPiece.
    std::vector<std::uint8_t> gathered;
#endif
};

DeflateStream::DeflateStream(CompressionLevel level, ByteSink sink)
    : m_state(std::make_unique<State>()), m_sink(std::move(sink)) {
#ifdef ZARNIK_HAVE_ISAL
    if (level == CompressionLevel::Fastest) {
        State& st = *m_state;
        st.isal = true;
        st.levelBuffer.resize(ISAL_DEF_LVL1_DEFAULT);
        isal_deflate_init(&st.s);
        st.s.level = 1;
        st.s.level_buf = st.levelBuffer.data();
        st.s.level_buf_size = static_cast<std::uint32_t>(st.levelBuffer.size());
        st.s.gzip_flag = IGZIP_ZLIB;
        st.ready = true;
        return;
    }
#endif
    m_state->ready = deflateInit(&m_state->z, ZlibLevel(level)) == Z_OK;
}

DeflateStream::~DeflateStream() {
#ifdef ZARNIK_HAVE_ISAL
    if (m_state->isal) {
        return;
    }
#endif
    if (m_state->ready) {
        deflateEnd(&m_state->z);
    }
}

#ifdef ZARNIK_HAVE_ISAL
DeflateStream::Status DeflateStream::RunIsal(bool finish) {
    isal_zstream& s = m_state->s;
    s.end_of_stream = finish ? 1 : 0;
    s.flush = NO_FLUSH;
    for (;;) {
        s.next_out = m_state->out.data();
        s.avail_out = static_cast<std::uint32_t>(m_state->out.size());
        if (isal_deflate(&s) != COMP_OK) {
            return Status::ZlibFailed;
        }
        const std::size_t produced = m_state->out.size() - s.avail_out;
        if (produced > 0 && !m_sink(m_state->out.data(), produced)) {
            return Status::SinkFailed;
        }
        if (finish ? s.internal_state.state == ZSTATE_END : (s.avail_in == 0 && s.avail_out != 0)) {
            return Status::Ok;
        }
    }
}
#endif

#ifdef ZARNIK_HAVE_ISAL
DeflateStream::Status DeflateStream::FeedIsal(const unsigned char* data, std::size_t size) {
    std::vector<std::uint8_t>& gathered = m_state->gathered;
    while (size > 0) {
        const std::uint8_t* piece = data;
        std::size_t take = kIsalPiece;
        if (!gathered.empty() || size < kIsalPiece) {
            // A piece made of several feeds: gathered until it is whole.
            take = std::min(kIsalPiece - gathered.size(), size);
            gathered.insert(gathered.end(), data, data + take);
            data += take;
            size -= take;
            if (gathered.size() < kIsalPiece) {
                return Status::Ok;
            }
            piece = gathered.data();
            take = kIsalPiece;
        } else {
            data += take;
            size -= take;
        }
        m_state->s.next_in = const_cast<std::uint8_t*>(piece);  // the library's interface is not const
        m_state->s.avail_in = static_cast<std::uint32_t>(take);
        const Status status = RunIsal(false);
        gathered.clear();
        if (status != Status::Ok) {
            return status;
        }
    }
    return Status::Ok;
}
#endif

DeflateStream::Status DeflateStream::Run(int flush) {
    z_stream& z = m_state->z;
    for (;;) {
        z.next_out = m_state->out.data();
        z.avail_out = static_cast<uInt>(m_state->out.size());
        const int rc = deflate(&z, flush);
        if (rc == Z_STREAM_ERROR) {
            return Status::ZlibFailed;
        }
        const std::size_t produced = m_state->out.size() - z.avail_out;
        if (produced > 0 && !m_sink(m_state->out.data(), produced)) {
            return Status::SinkFailed;
        }
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) {
            return Status::Ok;
        }
    }
}

DeflateStream::Status DeflateStream::Feed(const unsigned char* data, std::size_t size) {
    if (!m_state->ready) {
        return Status::ZlibFailed;
    }
    while (size > 0) {
        const std::size_t piece = size < kMaxIn ? size : kMaxIn;
#ifdef ZARNIK_HAVE_ISAL
        if (m_state->isal) {
            return FeedIsal(data, size);
        }
#endif
        m_state->z.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const
        m_state->z.avail_in = static_cast<uInt>(piece);
        if (const Status s = Run(Z_NO_FLUSH); s != Status::Ok) {
            return s;
        }
        data += piece;
        size -= piece;
    }
    return Status::Ok;
}

DeflateStream::Status DeflateStream::Finish() {
    if (!m_state->ready) {
        return Status::ZlibFailed;
    }
#ifdef ZARNIK_HAVE_ISAL
    if (m_state->isal) {
        std::vector<std::uint8_t>& gathered = m_state->gathered;
        m_state->s.next_in = gathered.data();
        m_state->s.avail_in = static_cast<std::uint32_t>(gathered.size());
        const Status status = RunIsal(true);
        gathered.clear();
        return status;
    }
#endif
    m_state->z.next_in = nullptr;
    m_state->z.avail_in = 0;
    return Run(Z_FINISH);
}

#ifdef ZARNIK_HAVE_ISAL

// ISA-L's inflater: several times faster than zlib's on the same stream. It reads the zlib
// header itself and checks the Adler-32 trailer before it reports the end of the block; the
// check value is its own vector routine, run over each piece of output as it is made, while
// the piece is still in the cache.
//
// Where the data inflates to much more than its size, the inflating runs on a thread of its
// own, a few pieces of output ahead of the caller's thread, which hands each piece to the sink
// (writing it, comparing it, hashing it, serving the window): the two halves of the work
// overlap rather than follow each other. Data that deflate left as it was (stored blocks)
// costs little more than a copy to inflate, and there the handing over between two threads
// (and between their caches) would cost more than it saves: it is inflated on the caller's
// thread. Each input goes the way the one before it showed. The sink is only ever called on
// the caller's thread, and Feed returns once all its input is inflated and every piece of it
// has gone to the sink.
struct InflateStream::State {
    // Pieces small enough to stay in the cache between the two threads, enough of them that
    // neither waits on the other for long.
    static constexpr std::size_t kPieces = 8;
    static constexpr std::size_t kPieceSize = std::size_t{1} << 17;

    inflate_state s{};
    bool firstByteSeen = false;

    std::mutex mutex;
    // Both threads wait on it: the worker for an input or a free piece, the caller for a
    // full piece or the end of the input.
    std::condition_variable wake;
    const unsigned char* input = nullptr;
    std::size_t inputSize = 0;
    bool working = false;  // the worker holds an input it has not finished
    bool quit = false;
    bool stop = false;      // the sink failed: the worker leaves the rest of the input
    bool finished = false;  // the stream's end (trailer checked) was reached
    Status outcome = Status::Ok;
    std::array<std::vector<unsigned char>, kPieces> pieces;
    std::array<std::size_t, kPieces> sizes{};
    std::size_t oldest = 0;    // the oldest full piece
    std::size_t full = 0;      // full pieces, from `oldest` on
    std::size_t produced = 0;  // bytes inflated from the current input
    // The last input inflated to more than twice its size: the next one goes to the worker.
    bool threaded = false;
    std::thread worker;

    State() {
        for (auto& piece : pieces) {
            piece.resize(kPieceSize);
        }
        isal_inflate_init(&s);
        s.crc_flag = ISAL_ZLIB;
        worker = std::thread([this] { Work(); });
    }
    ~State() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || working; });
            if (quit) {
                return;
            }
            outcome = InflateInput(lock);
            working = false;
            wake.notify_all();
        }
    }

    // Inflates the whole input into free pieces; the lock is held except while inflating.
    Status InflateInput(std::unique_lock<std::mutex>& lock) {
        const unsigned char* data = input;
        std::size_t size = inputSize;
        while (size > 0) {
            const std::size_t piece = size < kMaxIn ? size : kMaxIn;
            s.next_in = const_cast<std::uint8_t*>(data);  // the library's interface is not const
            s.avail_in = static_cast<std::uint32_t>(piece);
            for (;;) {
                if (full == kPieces) {
                    // Ahead by every piece: wait until half of them are free again, rather
                    // than wake for each one the caller hands on.
                    wake.wait(lock, [this] { return stop || full <= kPieces / 2; });
                }
                if (stop) {
                    return Status::SinkFailed;
                }
                const std::size_t index = (oldest + full) % kPieces;
                lock.unlock();
                const std::uint32_t inBefore = s.avail_in;
                s.next_out = pieces[index].data();
                s.avail_out = static_cast<std::uint32_t>(kPieceSize);
                const int rc = isal_inflate(&s);
                const std::size_t produced = kPieceSize - s.avail_out;
                lock.lock();
                // Anything but progress is damage: a bad block, symbol, distance, header or
                // check value, and a stream that asks for a preset dictionary.
                if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW) {
                    return Status::DataError;
                }
                if (produced > 0) {
                    sizes[index] = produced;
                    ++full;
                    this->produced += produced;
                    wake.notify_all();
                }
                if (s.block_state == ISAL_BLOCK_FINISH) {
                    finished = true;
                    // Bytes after the trailer are not part of the stream. The library may
                    // have taken some of them into its bit buffer already: whole bytes left
                    // there count as well.
                    const bool after = s.avail_in > 0 || s.read_in_length >= 8 || size != piece;
                    return after ? Status::DataError : Status::Ok;
                }
                if (s.avail_in == 0 && s.avail_out != 0) {
                    break;
                }
                if (produced == 0 && s.avail_in == inBefore) {
                    // No way forward with this input: never loop on it.
                    return Status::DataError;
                }
            }
            data += piece;
            size -= piece;
        }
        return Status::Ok;
    }
};

InflateStream::InflateStream(ByteSink sink) : m_state(std::make_unique<State>()), m_sink(std::move(sink)) {}

InflateStream::~InflateStream() = default;

InflateStream::Status InflateStream::Feed(const unsigned char* data, std::size_t size) {
    if (m_done && size > 0) {
        return Status::DataError;
    }
    State& state = *m_state;
    if (size > 0 && !state.firstByteSeen) {
        // The library accepts any window size in the header; a zlib stream's is at most
        // 32 KiB (a value of 7), as zlib's own inflater requires.
        state.firstByteSeen = true;
        if ((data[0] & 0x0F) != Z_DEFLATED || (data[0] >> 4) > 7) {
            return Status::DataError;
        }
    }
    if (size == 0) {
        return Status::Ok;
    }
    if (!state.threaded) {
        return FeedHere(data, size);
    }
    std::unique_lock<std::mutex> lock(state.mutex);
    state.input = data;
    state.inputSize = size;
    state.outcome = Status::Ok;
    state.stop = false;
    state.produced = 0;
    state.working = true;
    state.wake.notify_all();
    bool sinkFailed = false;
    for (;;) {
        state.wake.wait(lock, [&state] { return state.full > 0 || !state.working; });
        if (state.full == 0) {
            break;
        }
        const std::size_t index = state.oldest;
        lock.unlock();
        // After a failure the pieces still coming are dropped: the sink has said no.
        const bool taken = sinkFailed || m_sink(state.pieces[index].data(), state.sizes[index]);
        lock.lock();
        if (!taken) {
            sinkFailed = true;
            state.stop = true;
        }
        state.oldest = (state.oldest + 1) % State::kPieces;
        --state.full;
        if (state.stop || state.full == State::kPieces / 2) {
            state.wake.notify_all();
        }
    }
    // A stream whose end the worker reached is done only once all of it went to the sink.
    m_done = state.finished && !sinkFailed;
    state.threaded = state.produced > 2 * size;
    if (sinkFailed) {
        return Status::SinkFailed;
    }
    return state.outcome;
}

InflateStream::Status InflateStream::FeedHere(const unsigned char* data, std::size_t size) {
    inflate_state& s = m_state->s;
    std::vector<unsigned char>& out = m_state->pieces[0];
    std::size_t produced = 0;
    const std::size_t total = size;
    while (size > 0 && !m_done) {
        const std::size_t piece = size < kMaxIn ? size : kMaxIn;
        s.next_in = const_cast<std::uint8_t*>(data);  // the library's interface is not const
        s.avail_in = static_cast<std::uint32_t>(piece);
        for (;;) {
            const std::uint32_t inBefore = s.avail_in;
            s.next_out = out.data();
            s.avail_out = static_cast<std::uint32_t>(out.size());
            const int rc = isal_inflate(&s);
            // As on the worker: anything but progress is damage.
            if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW) {
                return Status::DataError;
            }
            const std::size_t made = out.size() - s.avail_out;
            produced += made;
            if (made > 0 && !m_sink(out.data(), made)) {
                return Status::SinkFailed;
            }
            if (s.block_state == ISAL_BLOCK_FINISH) {
                m_done = true;
                const bool after = s.avail_in > 0 || s.read_in_length >= 8 || size != piece;
                return after ? Status::DataError : Status::Ok;
            }
            if (s.avail_in == 0 && s.avail_out != 0) {
                break;
            }
            if (made == 0 && s.avail_in == inBefore) {
                return Status::DataError;
            }
        }
        data += piece;
        size -= piece;
    }
    m_state->threaded = produced > 2 * total;
    return Status::Ok;
}

#else

struct InflateStream::State {
    z_stream z{};
    bool ready = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(kOutChunk);
};

InflateStream::InflateStream(ByteSink sink) : m_state(std::make_unique<State>()), m_sink(std::move(sink)) {
    m_state->ready = inflateInit(&m_state->z) == Z_OK;
}

InflateStream::~InflateStream() {
    if (m_state->ready) {
        inflateEnd(&m_state->z);
    }
}

InflateStream::Status InflateStream::Feed(const unsigned char* data, std::size_t size) {
    if (!m_state->ready || (m_done && size > 0)) {
        return Status::DataError;
    }
    z_stream& z = m_state->z;
    while (size > 0 && !m_done) {
        const std::size_t piece = size < kMaxIn ? size : kMaxIn;
        z.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const
        z.avail_in = static_cast<uInt>(piece);
        do {
            z.next_out = m_state->out.data();
            z.avail_out = static_cast<uInt>(m_state->out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                return Status::DataError;
            }
            const std::size_t produced = m_state->out.size() - z.avail_out;
            if (produced > 0 && !m_sink(m_state->out.data(), produced)) {
                return Status::SinkFailed;
            }
            if (rc == Z_STREAM_END) {
                m_done = true;
                // Bytes after the trailer are not part of the stream.
                return z.avail_in == 0 && size == piece ? Status::Ok : Status::DataError;
            }
            if (rc == Z_BUF_ERROR && z.avail_in == 0) {
                break;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
        data += piece;
        size -= piece;
    }
    return Status::Ok;
}

#endif

}  // namespace zarnik
