// SPDX-License-Identifier: MIT
#include "core/deflate_stream.h"

#include <zlib.h>
#ifdef ZARNIK_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cstdint>

#include <limits>
#include <vector>

namespace zarnik {
namespace {

constexpr std::size_t kOutChunk = 256 * 1024;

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

struct DeflateStream::State {
    z_stream z{};
    bool ready = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(kOutChunk);
};

DeflateStream::DeflateStream(CompressionLevel level, ByteSink sink)
    : m_state(std::make_unique<State>()), m_sink(std::move(sink)) {
    m_state->ready = deflateInit(&m_state->z, ZlibLevel(level)) == Z_OK;
}

DeflateStream::~DeflateStream() {
    if (m_state->ready) {
        deflateEnd(&m_state->z);
    }
}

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
    m_state->z.next_in = nullptr;
    m_state->z.avail_in = 0;
    return Run(Z_FINISH);
}

#ifdef ZARNIK_HAVE_ISAL

// ISA-L's inflater: several times faster than zlib's on the same stream. It reads the zlib
// header itself and checks the Adler-32 trailer before it reports the end of the block.
struct InflateStream::State {
    inflate_state s{};
    bool firstByteSeen = false;
    std::vector<unsigned char> out = std::vector<unsigned char>(kOutChunk);
};

InflateStream::InflateStream(ByteSink sink) : m_state(std::make_unique<State>()), m_sink(std::move(sink)) {
    isal_inflate_init(&m_state->s);
    m_state->s.crc_flag = ISAL_ZLIB;
}

InflateStream::~InflateStream() = default;

InflateStream::Status InflateStream::Feed(const unsigned char* data, std::size_t size) {
    if (m_done && size > 0) {
        return Status::DataError;
    }
    inflate_state& s = m_state->s;
    if (size > 0 && !m_state->firstByteSeen) {
        // The library accepts any window size in the header; a zlib stream's is at most
        // 32 KiB (a value of 7), as zlib's own inflater requires.
        m_state->firstByteSeen = true;
        if ((data[0] & 0x0F) != Z_DEFLATED || (data[0] >> 4) > 7) {
            return Status::DataError;
        }
    }
    while (size > 0 && !m_done) {
        const std::size_t piece = size < kMaxIn ? size : kMaxIn;
        s.next_in = const_cast<std::uint8_t*>(data);  // the library's interface is not const
        s.avail_in = static_cast<std::uint32_t>(piece);
        for (;;) {
            const std::uint32_t inBefore = s.avail_in;
            s.next_out = m_state->out.data();
            s.avail_out = static_cast<std::uint32_t>(m_state->out.size());
            const int rc = isal_inflate(&s);
            // Anything but progress is damage: a bad block, symbol, distance, header or check
            // value, and a stream that asks for a preset dictionary.
            if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW) {
                return Status::DataError;
            }
            const std::size_t produced = m_state->out.size() - s.avail_out;
            if (produced > 0 && !m_sink(m_state->out.data(), produced)) {
                return Status::SinkFailed;
            }
            if (s.block_state == ISAL_BLOCK_FINISH) {
                m_done = true;
                // Bytes after the trailer are not part of the stream. The library may have
                // taken some of them into its bit buffer already: whole bytes left there
                // count as well.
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
