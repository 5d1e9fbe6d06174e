#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zarnik
