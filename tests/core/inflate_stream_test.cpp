// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/deflate/deflate_stream.h"
#include "rebuild_fixture.h"

namespace zarnik {
namespace {

using test::Compressible;
using test::Deflate;

// The inflater behind rebuild and verify, whichever library it uses: a stream comes back
// only when it is whole, its header valid and its check value right, and nothing follows
// it; however the stream is cut into feeds.
TEST(InflateStream, AcceptsOnlyAWholeValidStream) {
    const std::string text = Compressible(400000);
    const std::string z = Deflate(text);
    // Works on a copy, so z stays whole for the other cases, and inverting bits keeps the length:
    // only the content differs.
    const auto flip = [&](std::size_t at, unsigned char bits) {
        std::string s = z;
        s[at] = static_cast<char>(static_cast<unsigned char>(s[at]) ^ bits);
        return s;
    };
    // A header with a 64 KiB window, and one that asks for a preset dictionary, each with a
    // valid header check.
    const auto header = [&](unsigned char cmf, unsigned char flg) {
        std::string s = z;
        // Raises flg until the two header bytes, read as one big-endian number, divide by 31, as
        // zlib demands. For 0x88 and 0 the number is 34816, which leaves 3, so flg ends at 28. For
        // 0x78 and 0x20 it is 30752, already a multiple, so flg stays.
        while ((cmf * 256 + flg) % 31 != 0) {
            ++flg;
        }
        s[0] = static_cast<char>(cmf);
        s[1] = static_cast<char>(flg);
        return s;
    };
    // Short is no error to the inflater: every feed returns Ok and only Done() tells that the
    // stream never ended, so a caller has to ask both.
    enum class End { Whole, Damaged, Short };
    struct Case {
        const char* name;
        std::string stream;
        std::string original;
        End end;
    };
    // The trailer is a four-byte Adler-32. Taking one byte off cuts into it; taking ten removes it
    // whole together with six bytes of deflate data.
    const Case cases[] = {
        {"whole", z, text, End::Whole},
        {"empty file", Deflate(""), "", End::Whole},
        {"one byte after the trailer", z + "x", text, End::Damaged},
        {"three bytes after the trailer", z + "xyz", text, End::Damaged},
        {"a byte after an empty stream", Deflate("") + "x", "", End::Damaged},
        {"check value differs", flip(z.size() - 1, 1), text, End::Damaged},
        {"damaged in the middle", flip(z.size() / 2, 0x55), text, End::Damaged},
        {"header check differs", flip(1, 1), text, End::Damaged},
        {"method other than deflate", flip(0, 0x0F), text, End::Damaged},
        {"window larger than 32 KiB", header(0x88, 0), text, End::Damaged},
        {"preset dictionary", header(0x78, 0x20), text, End::Damaged},
        {"trailer cut short", z.substr(0, z.size() - 1), text, End::Short},
        {"data cut short", z.substr(0, z.size() - 10), text, End::Short},
    };
    for (const Case& c : cases) {
        // In feeds of one byte, whatever follows the trailer arrives after the stream is already
        // complete, so a feed that late must still report the damage.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, c.stream.size()}) {
            const std::string what = std::string(c.name) + ", feeds of " + std::to_string(piece);
            std::string out;
            InflateStream in([&](const unsigned char* p, std::size_t n) {
                out.append(reinterpret_cast<const char*>(p), n);
                return true;
            });
            InflateStream::Status status = InflateStream::Status::Ok;
            const auto* bytes = reinterpret_cast<const unsigned char*>(c.stream.data());
            // Ends at the first status other than Ok, so a later feed cannot replace the status
            // judged below.
            for (std::size_t at = 0; at < c.stream.size() && status == InflateStream::Status::Ok;
                 at += piece) {
                status = in.Feed(bytes + at, std::min(piece, c.stream.size() - at));
            }
            switch (c.end) {
                case End::Whole:
                    EXPECT_EQ(status, InflateStream::Status::Ok) << what;
                    EXPECT_TRUE(in.Done()) << what;
                    EXPECT_TRUE(out == c.original) << what;
                    break;
                case End::Damaged:
                    // The output is not compared here, because blocks inflated before the damage
                    // was met may already have reached the sink.
                    EXPECT_EQ(status, InflateStream::Status::DataError) << what;
                    break;
                case End::Short:
                    EXPECT_EQ(status, InflateStream::Status::Ok) << what;
                    EXPECT_FALSE(in.Done()) << what;
                    break;
            }
        }
    }
}

// A sink that refuses stops the inflater at once.
TEST(InflateStream, StopsWhenTheSinkRefuses) {
    const std::string z = Deflate(Compressible(2000000));
    int calls = 0;
    InflateStream in([&](const unsigned char*, std::size_t) {
        ++calls;
        return false;
    });
    // The whole stream goes in with one feed, so a second call of the sink could only come from
    // the inflater carrying on after the refusal.
    EXPECT_EQ(in.Feed(reinterpret_cast<const unsigned char*>(z.data()), z.size()),
              InflateStream::Status::SinkFailed);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(in.Done());
}

// Data that inflates to little more than its size and data that inflates to much more, one
// after the other and fed in pieces, come back whole and in order; a sink that refuses in the
// middle is called no more, whichever way the inflating then went.
TEST(InflateStream, MixedDataComesBackWholeAndStopsAtARefusal) {
    const std::string data =
        test::Pattern(1500000, 3) + Compressible(3000000) + test::Pattern(500000, 5) + Compressible(1000000);
    const std::string z = Deflate(data);
    const auto* bytes = reinterpret_cast<const unsigned char*>(z.data());
    constexpr std::size_t kPiece = 256 * 1024;
    std::string out;
    int calls = 0;
    {
        InflateStream in([&](const unsigned char* p, std::size_t n) {
            ++calls;
            out.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        for (std::size_t at = 0; at < z.size(); at += kPiece) {
            ASSERT_EQ(in.Feed(bytes + at, std::min(kPiece, z.size() - at)), InflateStream::Status::Ok) << at;
        }
        EXPECT_TRUE(in.Done());
        EXPECT_TRUE(out == data);
    }
    for (const int refusal : {2, calls / 2, calls - 1}) {
        SCOPED_TRACE(refusal);
        int seen = 0;
        std::size_t taken = 0;
        InflateStream in([&](const unsigned char*, std::size_t n) {
            if (++seen == refusal) {
                return false;
            }
            taken += n;
            return true;
        });
        InflateStream::Status status = InflateStream::Status::Ok;
        std::size_t at = 0;
        for (; at < z.size() && status == InflateStream::Status::Ok; at += kPiece) {
            status = in.Feed(bytes + at, std::min(kPiece, z.size() - at));
        }
        EXPECT_EQ(status, InflateStream::Status::SinkFailed);
        EXPECT_EQ(seen, refusal);
        EXPECT_LT(taken, data.size());
        EXPECT_FALSE(in.Done());
    }
}

}  // namespace
}  // namespace zarnik
