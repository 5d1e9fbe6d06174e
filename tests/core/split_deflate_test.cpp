#include <gtest/gtest.h>

#include <string>

#include "core/block_deflate.h"
#include "core/deflate_stream.h"

namespace zarnik {
namespace {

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
        }
        EXPECT_EQ(BlockDeflated(data, level, 2, data.size(), 5000), Deflate(data, level, 32768));
        for (const std::string& small : {std::string(), std::string("x")}) {
            std::string back;
            ASSERT_TRUE(Inflate(BlockDeflated(small, level, 2, 1000, 1), back, 1));
            EXPECT_EQ(back, small);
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
