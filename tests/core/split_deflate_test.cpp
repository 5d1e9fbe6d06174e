// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/deflate/block_encoder.h"
#include "core/deflate/deflate_stream.h"
#include "split_test_fixture.h"

namespace zarnik {
namespace {

using test::NoiseBytes;

std::string Deflate(const std::string& data, CompressionLevel level, std::size_t piece) {
    std::string out;
    DeflateStream d(level, [&](const unsigned char* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t at = 0; at < data.size(); at += piece) {
        EXPECT_EQ(d.Feed(bytes + at, std::min(piece, data.size() - at)), DeflateStream::Status::Ok);
    }
    EXPECT_EQ(d.Finish(), DeflateStream::Status::Ok);
    return out;
}

std::string BlockDeflated(const std::string& data, CompressionLevel level, int threads, std::size_t block,
                          std::size_t piece) {
    std::string out;
    BlockDeflate d(level, threads, block, [&](const unsigned char* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    for (std::size_t at = 0; at < data.size(); at += piece) {
        EXPECT_EQ(d.Feed(bytes + at, std::min(piece, data.size() - at)), DeflateStream::Status::Ok);
    }
    EXPECT_EQ(d.Finish(), DeflateStream::Status::Ok);
    return out;
}

bool Inflate(const std::string& stream, std::string& out, std::size_t piece) {
    InflateStream in([&](const unsigned char* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        if (in.Feed(bytes + at, std::min(piece, stream.size() - at)) != InflateStream::Status::Ok) {
            return false;
        }
    }
    return in.Done();
}

// Inflates with zlib itself, whichever inflater the program uses: true when the stream is whole,
// its check value right and nothing follows it.
bool ZlibInflate(const std::string& stream, std::string& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<unsigned char> buffer(65536);
    int rc = Z_OK;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (rc == Z_OK);
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

// Stored deflate blocks of at most 65,535 bytes, as RFC 1951 writes them on a byte boundary.
std::string Stored(const std::string& data, bool last) {
    std::string out;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        const bool final = last && at + n == data.size();
        out += static_cast<char>(final ? 1 : 0);
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>((~n >> 8) & 0xff);
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    return out;
}

// The stream the blocks should make, put together here with zlib itself: each block raw deflate
// at the level primed with the 32 KiB before it and ended by a sync flush (the last one ends
// the data), or stored where `stored` says so; one zlib header before, one Adler-32 after.
std::string ZlibBlockStream(const std::string& data, int level, std::size_t block,
                            const std::function<bool(std::size_t)>& stored) {
    std::string out = Deflate("",
                              level == Z_BEST_SPEED         ? CompressionLevel::Fastest
                              : level == Z_BEST_COMPRESSION ? CompressionLevel::Best
                                                            : CompressionLevel::Normal,
                              1)
                          .substr(0, 2);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<unsigned char> buffer(2 * block + 1024);
    std::size_t at = 0;
    for (std::size_t i = 0;; ++i) {
        const std::size_t n = std::min(block, data.size() - at);
        const bool last = at + n == data.size();
        if (stored(i)) {
            out += Stored(data.substr(at, n), last);
        } else {
            deflateReset(&z);
            const std::size_t primed = std::min<std::size_t>(at, 32768);
            if (primed > 0) {
                deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(data.data() + at - primed),
                                     static_cast<uInt>(primed));
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
            z.avail_in = static_cast<uInt>(n);
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            EXPECT_NE(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        }
        at += n;
        if (last) {
            break;
        }
    }
    deflateEnd(&z);
    const uLong adler = adler32_z(1, reinterpret_cast<const Bytef*>(data.data()), data.size());
    for (const int shift : {24, 16, 8, 0}) {
        out += static_cast<char>((adler >> shift) & 0xff);
    }
    return out;
}

TEST(DeflateStream, RoundTripsAtEveryLevelAndPieceSize) {
    std::string data;
    for (int i = 0; i < 40000; ++i) {
        data += "row " + std::to_string(i * 7919 % 1000) + ";";
    }
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        for (const std::size_t piece : {std::size_t{1000}, std::size_t{32768}, std::size_t{1} << 20}) {
            const std::string stream = Deflate(data, level, piece);
            // The zlib format: CMF 0x78, and the header check of RFC 1950.
            ASSERT_GE(stream.size(), 6u);
            EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
            EXPECT_EQ(
                (static_cast<unsigned char>(stream[0]) * 256 + static_cast<unsigned char>(stream[1])) % 31,
                0);
            EXPECT_LT(stream.size(), data.size() / 3);
            std::string back;
            ASSERT_TRUE(Inflate(stream, back, 777));
            EXPECT_EQ(back, data);
        }
    }
}

// The same input gives the same stream however it is fed, at every level: a split's bytes, and
// the deflate made again for its recovery files, depend on the source alone. The data spans
// several of the pieces in which ISA-L's deflate takes its input, and ends within one.
TEST(DeflateStream, TheSameBytesHoweverTheInputIsFed) {
    std::string data;
    for (int i = 0; data.size() < 900000; ++i) {
        data += "row " + std::to_string(i * 7919 % 100000) + ";";
    }
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        const std::string whole = Deflate(data, level, data.size());
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4097}, std::size_t{262143},
                                        std::size_t{262145}, std::size_t{1} << 20}) {
            EXPECT_TRUE(Deflate(data, level, piece) == whole) << int(level) << ", feeds of " << piece;
        }
    }
}

TEST(DeflateStream, EmptyInputAndDamagedStreams) {
    const std::string empty = Deflate("", CompressionLevel::Normal, 1);
    std::string back;
    ASSERT_TRUE(Inflate(empty, back, 1));
    EXPECT_TRUE(back.empty());

    std::string stream = Deflate(std::string(100000, 'x'), CompressionLevel::Fastest, 4096);
    stream[stream.size() - 1] ^= 0x55;  // Adler-32 trailer
    back.clear();
    EXPECT_FALSE(Inflate(stream, back, 4096));
    back.clear();
    EXPECT_FALSE(Inflate(stream.substr(0, stream.size() / 2), back, 4096));
}

TEST(DeflateStream, SinkFailureStops) {
    DeflateStream d(CompressionLevel::Normal, [](const unsigned char*, std::size_t) { return false; });
    const std::string data(1 << 20, 'a');
    const auto s1 = d.Feed(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const auto s2 = s1 == DeflateStream::Status::Ok ? d.Finish() : s1;
    EXPECT_EQ(s2, DeflateStream::Status::SinkFailed);
}

// Blocks on several threads make one zlib stream that inflates as usual; its bytes depend on
// the level and the block size only. Blocks smaller than the window take their dictionary from
// several blocks back; a source of one block gives the one-stream bytes.
TEST(BlockDeflate, SameStreamForEveryThreadCountAndPiece) {
    std::string data;
    for (int i = 0; i < 30000; ++i) {
        data += "row " + std::to_string(i * 7919 % 1000) + ";";
    }
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        for (const std::size_t block : {std::size_t{1000}, std::size_t{40000}}) {
            const std::string two = BlockDeflated(data, level, 2, block, 65536);
            EXPECT_EQ(two.substr(0, 2), Deflate("", level, 1).substr(0, 2));  // the same zlib header
            EXPECT_EQ(BlockDeflated(data, level, 3, block, 777), two);
            EXPECT_EQ(BlockDeflated(data, level, 4, block, data.size()), two);
            std::string back;
            ASSERT_TRUE(Inflate(two, back, 4096));
            EXPECT_EQ(back, data);
            back.clear();
            ASSERT_TRUE(ZlibInflate(two, back));
            EXPECT_EQ(back, data);
        }
        // One block is the one stream, at every level: Fastest is ISA-L's level 1 in both where
        // the build has it, zlib's in both where it does not.
        EXPECT_TRUE(BlockDeflated(data, level, 2, data.size(), 5000) == Deflate(data, level, 32768));
        for (const std::string& small : {std::string(), std::string("x")}) {
            std::string back;
            ASSERT_TRUE(Inflate(BlockDeflated(small, level, 2, 1000, 1), back, 1));
            EXPECT_EQ(back, small);
        }
    }
}

// Blocks that deflate cannot make smaller are stored, at every level, and the others keep their
// deflated bytes: the stream is the one zlib makes block by block (ISA-L's differs in the
// deflated blocks only). Blocks of noise, of text, and of noise then text, in blocks below and
// above the most a stored block holds, the last one short.
TEST(BlockDeflate, IncompressibleBlocksAreStoredAtEveryLevel) {
    enum class Kind { Noise, Text, NoiseThenText };
    const std::vector<Kind> kinds = {Kind::Noise, Kind::Text,          Kind::Noise, Kind::Noise,
                                     Kind::Text,  Kind::NoiseThenText, Kind::Noise};
    for (const std::size_t block : {std::size_t{40000}, std::size_t{65535}, std::size_t{150000}}) {
        std::string data;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            std::string text;
            while (text.size() < block) {
                text += "row " + std::to_string((data.size() + text.size()) * 7919 % 1000) + ";";
            }
            text.resize(block);
            const std::string noise =
                NoiseBytes(static_cast<std::int64_t>(block), static_cast<std::uint32_t>(i + 1));
            switch (kinds[i]) {
                case Kind::Noise:
                    data += noise;
                    break;
                case Kind::Text:
                    data += text;
                    break;
                case Kind::NoiseThenText:
                    data += noise.substr(0, block / 2) + text.substr(block / 2);
                    break;
            }
        }
        data.resize(data.size() - block / 3);
        const auto noise = [&](std::size_t i) { return i < kinds.size() && kinds[i] == Kind::Noise; };
        for (const auto level :
             {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
            const std::string what =
                "block " + std::to_string(block) + ", level " + std::to_string(ZlibLevel(level));
            const std::string stream = BlockDeflated(data, level, 2, block, 30000);
            EXPECT_EQ(BlockDeflated(data, level, 3, block, 7777), stream) << what;
            std::string back;
            ASSERT_TRUE(ZlibInflate(stream, back)) << what;
            EXPECT_TRUE(back == data) << what;
            if (level == CompressionLevel::Fastest && FastestBlocksUseIsal()) {
                for (std::size_t i = 0, at = 0; at < data.size(); ++i, at += block) {
                    const std::string own = data.substr(at, block);
                    const bool found =
                        stream.find(Stored(own, at + block >= data.size())) != std::string::npos;
                    EXPECT_EQ(found, noise(i)) << what << ", block " << i;
                }
                EXPECT_NE(stream, ZlibBlockStream(data, ZlibLevel(level), block, noise)) << what;
            } else {
                EXPECT_TRUE(stream == ZlibBlockStream(data, ZlibLevel(level), block, noise)) << what;
            }
        }
    }
}

// A source made only of noise is stored whole: the stream is the zlib header, stored blocks and
// the check value. A byte of noise and an empty source are shorter deflated.
TEST(BlockDeflate, NoiseAloneIsStored) {
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        for (const std::int64_t size :
             {std::int64_t{100}, std::int64_t{65535}, std::int64_t{65536}, std::int64_t{300000}}) {
            const std::string data = NoiseBytes(size, 11);
            const std::string stream = BlockDeflated(data, level, 2, 100000, 65536);
            EXPECT_TRUE(stream ==
                        ZlibBlockStream(data, ZlibLevel(level), 100000, [](std::size_t) { return true; }))
                << "size " << size << ", level " << ZlibLevel(level);
        }
        for (const std::string& tiny : {std::string(), NoiseBytes(1, 11)}) {
            const std::string stream = BlockDeflated(tiny, level, 2, 100000, 1);
            EXPECT_LT(stream.size(), 2 + StoredDeflateSize(tiny.size()) + 4);
            std::string back;
            ASSERT_TRUE(ZlibInflate(stream, back));
            EXPECT_EQ(back, tiny);
        }
    }
}

// The sink fails in the middle: the status says so and the workers end.
TEST(BlockDeflate, SinkFailureStops) {
    std::size_t calls = 0;
    BlockDeflate d(CompressionLevel::Fastest, 2, 4096,
                   [&](const unsigned char*, std::size_t) { return ++calls < 3; });
    const std::string data = std::string(1 << 20, 'a');
    const auto s1 = d.Feed(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const auto s2 = s1 == DeflateStream::Status::Ok ? d.Finish() : s1;
    EXPECT_EQ(s2, DeflateStream::Status::SinkFailed);
}

}  // namespace
}  // namespace zarnik
