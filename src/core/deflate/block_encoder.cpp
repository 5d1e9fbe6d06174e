// SPDX-License-Identifier: MIT
#include "core/deflate/block_encoder.h"

#include <zlib.h>
#ifdef ZARNIK_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#endif

#include <algorithm>
#include <cstring>

namespace zarnik {
namespace {

// The deflate window: a block may refer this far back into the bytes before it.
constexpr std::size_t kWindow = 32768;
// A block is deflated in pieces of this size, with a check for a stop between two.
constexpr std::size_t kPiece = 256 * 1024;
// The most one stored deflate block holds (its length field has 16 bits).
constexpr std::size_t kStoredMax = 65535;
// The trial deflates up to kTrialSlices slices of kTrialSlice bytes, spread evenly over the
// block, each primed with the 32 KiB before it, and stops at the first that comes out
// smaller. Compressible data stops it at the first slice, which costs well under one percent
// of deflating the block; data that does not compress passes all of them, which with ISA-L
// costs about 2 % of what even zlib's level 1 spends on such a block.
constexpr std::size_t kTrialSlices = 4;
constexpr std::size_t kTrialSlice = 16384;
// Smaller blocks (the end of a source) go to the deflater: the trial would save little, and
// on a few dozen bytes a deflated block can be shorter than a stored one even for noise.
constexpr std::size_t kTrialLeast = 2 * kTrialSlice;

void WriteStored(const unsigned char* data, std::size_t size, bool last, std::vector<unsigned char>& out,
                 std::size_t& produced) {
    out.resize(std::max(out.size(), StoredDeflateSize(size)));
    unsigned char* at = out.data();
    std::size_t left = size;
    do {
        const std::size_t n = std::min(left, kStoredMax);
        left -= n;
        // BFINAL in the lowest bit and BTYPE 00 (stored), the rest of the byte padding; then
        // LEN and its complement NLEN, least significant byte first.
        at[0] = last && left == 0 ? 1 : 0;
        at[1] = static_cast<unsigned char>(n & 0xff);
        at[2] = static_cast<unsigned char>(n >> 8);
        at[3] = static_cast<unsigned char>(~n & 0xff);
        at[4] = static_cast<unsigned char>((~n >> 8) & 0xff);
        if (n > 0) {
            std::memcpy(at + 5, data, n);
        }
        at += 5 + n;
        data += n;
    } while (left > 0);
    produced = static_cast<std::size_t>(at - out.data());
}

#if defined(ZARNIK_HAVE_ISAL) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx"))) void ZeroUpperAvx() {
    _mm256_zeroupper();
}
#endif

// ISA-L's vector routines may return with the upper halves of the AVX registers in use; until
// they are cleared, zlib's SSE code on the same thread runs slower (its window slide several
// times slower, a whole deflate at level 6 about 15 % slower). VZEROUPPER clears them; it
// exists only where AVX does, as do the routines that leave them in use.
void AfterIsal() {
#if defined(ZARNIK_HAVE_ISAL) && (defined(__x86_64__) || defined(__i386__))
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        ZeroUpperAvx();
    }
#endif
}

// Makes room for at least 4 KiB more output after `produced`.
void Grow(std::vector<unsigned char>& out, std::size_t produced) {
    if (out.size() - produced < 4096) {
        out.resize(std::max<std::size_t>(out.size() * 2, produced + 65536));
    }
}

}  // namespace

bool FastestBlocksUseIsal() {
#ifdef ZARNIK_HAVE_ISAL
    return true;
#else
    return false;
#endif
}

std::size_t StoredDeflateSize(std::size_t size) {
    const std::size_t blocks = size == 0 ? 1 : (size + kStoredMax - 1) / kStoredMax;
    return size + 5 * blocks;
}

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* data, std::size_t size) {
#ifdef ZARNIK_HAVE_ISAL
    return isal_adler32(adler, data, size);
#else
    return static_cast<std::uint32_t>(adler32_z(adler, data, size));
#endif
}

struct BlockEncoder::State {
    // zlib at the level; raw deflate (negative window bits): the zlib header and trailer are
    // written once for the whole stream. Memory level 8 is what the one-stream path uses.
    z_stream z{};
    bool zReady = false;
    bool isalBlocks = false;
#ifdef ZARNIK_HAVE_ISAL
    // ISA-L at level 1, for the Fastest blocks and for the trial.
    isal_zstream isal{};
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
#else
    // zlib at level 1 for the trial.
    z_stream trial{};
    bool trialReady = false;
#endif
    std::vector<unsigned char> trialOut = std::vector<unsigned char>(kTrialSlice);
};

BlockEncoder::BlockEncoder(int zlibLevel) : m_state(std::make_unique<State>()) {
    State& st = *m_state;
    st.isalBlocks = FastestBlocksUseIsal() && zlibLevel == Z_BEST_SPEED;
    if (!st.isalBlocks) {
        st.zReady = deflateInit2(&st.z, zlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
#ifndef ZARNIK_HAVE_ISAL
        st.trialReady = deflateInit2(&st.trial, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
#endif
    }
}

BlockEncoder::~BlockEncoder() {
    if (m_state->zReady) {
        deflateEnd(&m_state->z);
    }
#ifndef ZARNIK_HAVE_ISAL
    if (m_state->trialReady) {
        deflateEnd(&m_state->trial);
    }
#endif
}

bool BlockEncoder::Encode(const unsigned char* input, std::size_t dictionary, std::size_t size, bool last,
                          std::vector<unsigned char>& out, std::size_t& produced,
                          const std::atomic<bool>& stop) {
    const unsigned char* data = input + dictionary;
    const std::size_t length = size - dictionary;
    if (m_state->isalBlocks) {
        if (!DeflateIsal(input, dictionary, size, last, out, produced, stop)) {
            return false;
        }
    } else {
        if (LooksIncompressible(input, dictionary, size)) {
            WriteStored(data, length, last, out, produced);
            return true;
        }
        if (!DeflateZlib(input, dictionary, size, last, out, produced, stop)) {
            return false;
        }
    }
    // The deflater's own verdict: a block it could not make smaller is stored.
    if (produced >= StoredDeflateSize(length)) {
        WriteStored(data, length, last, out, produced);
    }
    return true;
}

bool BlockEncoder::DeflateZlib(const unsigned char* input, std::size_t dictionary, std::size_t size,
                               bool last, std::vector<unsigned char>& out, std::size_t& produced,
                               const std::atomic<bool>& stop) {
    // The Adler-32 and the trial may have run ISA-L on this thread.
    AfterIsal();
    z_stream& z = m_state->z;
    if (!m_state->zReady || deflateReset(&z) != Z_OK) {
        return false;
    }
    if (dictionary > 0 && deflateSetDictionary(&z, input, static_cast<uInt>(dictionary)) != Z_OK) {
        return false;
    }
    const unsigned char* in = input + dictionary;
    std::size_t left = size - dictionary;
    out.resize(std::max<std::size_t>(out.size(), deflateBound(&z, static_cast<uLong>(left)) + 64));
    produced = 0;
    const int finalFlush = last ? Z_FINISH : Z_SYNC_FLUSH;
    do {
        if (stop) {
            return false;
        }
        const std::size_t piece = std::min(left, kPiece);
        const int flush = piece == left ? finalFlush : Z_NO_FLUSH;
        z.next_in = const_cast<Bytef*>(in);  // zlib's interface is not const
        z.avail_in = static_cast<uInt>(piece);
        for (;;) {
            Grow(out, produced);
            z.next_out = out.data() + produced;
            z.avail_out = static_cast<uInt>(out.size() - produced);
            const int rc = deflate(&z, flush);
            produced = out.size() - z.avail_out;
            if (rc == Z_STREAM_ERROR) {
                return false;
            }
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) {
                break;
            }
        }
        in += piece;
        left -= piece;
    } while (left > 0);
    return true;
}

#ifdef ZARNIK_HAVE_ISAL

namespace {

void StartIsal(isal_zstream& s, std::vector<std::uint8_t>& levelBuffer) {
    isal_deflate_init(&s);
    s.level = 1;
    s.level_buf = levelBuffer.data();
    s.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    s.gzip_flag = IGZIP_DEFLATE;
}

}  // namespace

bool BlockEncoder::DeflateIsal(const unsigned char* input, std::size_t dictionary, std::size_t size,
                               bool last, std::vector<unsigned char>& out, std::size_t& produced,
                               const std::atomic<bool>& stop) {
    isal_zstream& s = m_state->isal;
    StartIsal(s, m_state->levelBuffer);
    const std::size_t primed = std::min(dictionary, kWindow);
    // The library's interface is not const.
    if (primed > 0 && isal_deflate_set_dict(&s, const_cast<std::uint8_t*>(input + dictionary - primed),
                                            static_cast<std::uint32_t>(primed)) != COMP_OK) {
        return false;
    }
    const unsigned char* in = input + dictionary;
    std::size_t left = size - dictionary;
    out.resize(std::max<std::size_t>(out.size(), left + left / 16 + 1024));
    produced = 0;
    do {
        if (stop) {
            return false;
        }
        const std::size_t piece = std::min(left, kPiece);
        const bool end = piece == left;
        s.next_in = const_cast<std::uint8_t*>(in);
        s.avail_in = static_cast<std::uint32_t>(piece);
        // The last piece of a block ends on a byte boundary (a sync flush appends an empty
        // stored block), or, for the last block, ends the deflate data.
        s.flush = end && !last ? SYNC_FLUSH : NO_FLUSH;
        s.end_of_stream = end && last ? 1 : 0;
        for (;;) {
            Grow(out, produced);
            const std::uint32_t inBefore = s.avail_in;
            s.next_out = out.data() + produced;
            s.avail_out = static_cast<std::uint32_t>(out.size() - produced);
            if (isal_deflate(&s) != COMP_OK) {
                return false;
            }
            const std::size_t now = out.size() - s.avail_out;
            const bool moved = now != produced || s.avail_in != inBefore;
            produced = now;
            if (s.avail_in == 0 &&
                (!end || (last ? s.internal_state.state == ZSTATE_END : s.avail_out != 0))) {
                break;
            }
            if (!moved) {
                return false;
            }
        }
        in += piece;
        left -= piece;
    } while (left > 0);
    return true;
}

bool BlockEncoder::LooksIncompressible(const unsigned char* input, std::size_t dictionary, std::size_t size) {
    const std::size_t length = size - dictionary;
    if (length < kTrialLeast) {
        return false;
    }
    const std::size_t slice = kTrialSlice;
    const std::size_t count = std::min(kTrialSlices, (length + slice - 1) / slice);
    isal_zstream& s = m_state->isal;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = dictionary + (count > 1 ? (length - slice) * i / (count - 1) : 0);
        const std::size_t primed = std::min(at, kWindow);
        StartIsal(s, m_state->levelBuffer);
        if (primed > 0 && isal_deflate_set_dict(&s, const_cast<std::uint8_t*>(input + at - primed),
                                                static_cast<std::uint32_t>(primed)) != COMP_OK) {
            return false;
        }
        s.next_in = const_cast<std::uint8_t*>(input + at);
        s.avail_in = static_cast<std::uint32_t>(slice);
        s.flush = SYNC_FLUSH;
        // Output room of the slice's own size: a slice that fills it did not come out smaller.
        s.next_out = m_state->trialOut.data();
        s.avail_out = static_cast<std::uint32_t>(slice);
        if (isal_deflate(&s) != COMP_OK) {
            return false;
        }
        if (s.avail_in == 0 && s.avail_out != 0) {
            return false;
        }
    }
    return true;
}

#else

bool BlockEncoder::DeflateIsal(const unsigned char*, std::size_t, std::size_t, bool,
                               std::vector<unsigned char>&, std::size_t&, const std::atomic<bool>&) {
    return false;
}

bool BlockEncoder::LooksIncompressible(const unsigned char* input, std::size_t dictionary, std::size_t size) {
    const std::size_t length = size - dictionary;
    if (length < kTrialLeast || !m_state->trialReady) {
        return false;
    }
    const std::size_t slice = kTrialSlice;
    const std::size_t count = std::min(kTrialSlices, (length + slice - 1) / slice);
    z_stream& z = m_state->trial;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = dictionary + (count > 1 ? (length - slice) * i / (count - 1) : 0);
        const std::size_t primed = std::min(at, kWindow);
        if (deflateReset(&z) != Z_OK ||
            (primed > 0 &&
             deflateSetDictionary(&z, input + at - primed, static_cast<uInt>(primed)) != Z_OK)) {
            return false;
        }
        z.next_in = const_cast<Bytef*>(input + at);  // zlib's interface is not const
        z.avail_in = static_cast<uInt>(slice);
        // Output room of the slice's own size: a slice that fills it did not come out smaller.
        z.next_out = m_state->trialOut.data();
        z.avail_out = static_cast<uInt>(slice);
        if (deflate(&z, Z_SYNC_FLUSH) == Z_STREAM_ERROR) {
            return false;
        }
        if (z.avail_in == 0 && z.avail_out != 0) {
            return false;
        }
    }
    return true;
}

#endif

}  // namespace zarnik
