// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/split/split_cut.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

// The worked examples need a stored path of 18 characters: /tmp/XXXXXX/RE.DOC.
class WorkedExamples : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        char pattern[] = "/tmp/XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_short = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_short, ec);
        SplitFixture::TearDown();
    }
    std::filesystem::path m_short;
};

TEST_F(WorkedExamples, PlainPortionsByteForByte) {
    struct Case {
        std::int64_t size, portion;
        std::vector<std::int64_t> lengths;
        std::size_t header;
    };
    const std::vector<Case> cases = {
        {100000, 60000, {60000, 40047}, 28},
        // The rest of the data would leave no room for the marker in the first portion: it is
        // filled and a second portion takes the rest.
        {62000, 60000, {60000, 2046}, 27},
        {3000000, 1457664, {1457664, 1457664, 84720}, 29},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{32768}, std::size_t{4097}}) {
            const std::filesystem::path source = m_short / "RE.DOC";
            ASSERT_EQ(source.string().size(), 18u);
            const std::string data = NoiseBytes(c.size);
            WriteFile(source, data);
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            SplitRequest request = Request(source, c.portion);
            request.ioChunk = chunk;
            SplitReport report;
            ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
            EXPECT_TRUE(report.completed);
            const auto portions = Portions(Dest(), "RE.DOC.");
            EXPECT_EQ(Sizes(portions), c.lengths) << c.size << " chunk " << chunk;
            const std::string header = std::string("\xED") + source.string() + "\x1A" +
                                       std::to_string(c.size) + "\x1A" + std::string(1, '\0');
            ASSERT_EQ(header.size(), c.header);
            EXPECT_EQ(portions[0].substr(0, c.header), header);
            EXPECT_EQ(DataStream(portions, c.header), data);
        }
    }
    // Only the success message, and the progress ran to its end.
    EXPECT_EQ(host.Messages().back().text, table.Translate("SplitOK"));
    EXPECT_EQ(host.Messages().back().icon, BoxIcon::Information);
    EXPECT_EQ(host.barPos[0], 100);
    EXPECT_TRUE(TmpEmpty());
}

// Splits and checks that the data areas give back the source; returns the portion sizes.
std::vector<std::int64_t> RoundTrip(ScriptedHost& host, EngineContext& ctx,
                                    const std::filesystem::path& source, const std::string& data,
                                    const SplitRequest& request) {
    const std::size_t events = host.events.size();
    SplitReport report;
    EXPECT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(host.events.size(), events + 1);  // the success box alone
    const std::string base = source.filename().string() + ".";
    std::vector<std::string> portions;
    {
        std::vector<std::string> found;
        std::filesystem::path first = request.destination / (base + "1");
        found.push_back(ReadFile(first));
        for (int n = 2; std::filesystem::exists(request.destination / (base + std::to_string(n))); ++n) {
            found.push_back(ReadFile(request.destination / (base + std::to_string(n))));
        }
        portions = found;
    }
    const std::string header =
        MakeSplitHeader(source.string(), static_cast<std::int64_t>(data.size()), request.compressed);
    std::string all;
    for (const std::string& p : portions) {
        all += p;
    }
    EXPECT_EQ(all.substr(0, header.size()), header);
    EXPECT_EQ(all.substr(all.size() - kEndMarker.size()), std::string(kEndMarker));
    const std::string stream = all.substr(header.size(), all.size() - header.size() - kEndMarker.size());
    if (!request.compressed) {
        EXPECT_TRUE(stream == data);
    } else {
        std::string back;
        InflateStream in([&](const unsigned char* p, std::size_t n) {
            back.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        EXPECT_EQ(in.Feed(reinterpret_cast<const unsigned char*>(stream.data()), stream.size()),
                  InflateStream::Status::Ok);
        EXPECT_TRUE(in.Done());
        EXPECT_TRUE(back == data);
    }
    std::vector<std::int64_t> sizes;
    for (const std::string& p : portions) {
        sizes.push_back(static_cast<std::int64_t>(p.size()));
        // Every portion fits its disk, the last one's marker included.
        EXPECT_LE(sizes.back(), request.portionSize);
    }
    return sizes;
}

class RoundTrips : public SplitFixture {};

TEST_F(RoundTrips, PlainAroundTheCutBoundaries) {
    const std::int64_t P = 60000;
    const std::filesystem::path probe = dir / "src" / "DATA.BIN";
    const std::int64_t H = static_cast<std::int64_t>(MakeSplitHeader(probe.string(), 100000, false).size());
    const std::int64_t room1 = P - H;
    const std::vector<std::int64_t> sizes = {
        P,  // a source exactly one portion long
        room1,
        room1 + 1,  // exactly one portion of data, one byte more
        room1 + P,
        room1 + P + 1,                   // the second portion exactly full
        room1 + P - kTransferBlock,      // the rest is one block
        room1 + P - kTransferBlock + 1,  // a byte more than a block
        room1 + P + kTransferBlock - 1,  // the last portion takes a block less one beyond its room
        room1 + P + kTransferBlock,      // ... and then a third portion
        3 * P + 12345,
    };
    for (const std::int64_t size : sizes) {
        if (size < P) {
            continue;
        }
        for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{32768}, std::size_t{1000}}) {
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            const std::string data = NoiseBytes(size, static_cast<std::uint32_t>(size));
            WriteFile(probe, data);
            SplitRequest request = Request(probe, P);
            request.ioChunk = chunk;
            const auto lengths = RoundTrip(host, ctx, probe, data, request);
            // Every portion but the last is exactly the portion size; the one before a last
            // portion of one data byte and the marker may hold a byte less (its data alone
            // filled it, leaving no room for the marker).
            for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
                const bool beforeLastByte = i + 2 == lengths.size() && lengths.back() == 1 + 19;
                EXPECT_TRUE(lengths[i] == P || (beforeLastByte && lengths[i] == P - 1)) << size;
            }
        }
    }
    EXPECT_TRUE(TmpEmpty());
}

TEST_F(RoundTrips, CompressedAtEveryLevel) {
    const std::filesystem::path source = dir / "src" / "TEXT.TXT";
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        for (const bool text : {true, false}) {
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            const std::string data = text ? TextBytes(900000) : NoiseBytes(300000);
            WriteFile(source, data);
            SplitRequest request = Request(source, 60000);
            request.compressed = true;
            request.level = level;
            request.ioChunk = 50000;
            RoundTrip(host, ctx, source, data, request);
            EXPECT_EQ(host.heading, table.Translate("Compressing"));
        }
    }
    EXPECT_TRUE(TmpEmpty());
    EXPECT_TRUE(tempFile.path.empty());
}

// A compressed stream exactly one whole number of blocks beyond the first portion's room:
// the last portion is the end marker alone (19 bytes).
TEST_F(RoundTrips, CompressedLastPortionOfTheMarkerAlone) {
    const std::filesystem::path source = dir / "src" / "N.BIN";
    const std::int64_t P = 65536;
    // Incompressible data comes out a little longer than it went in; step the source length
    // until the stream has the wanted length.
    const auto streamLength = [](const std::string& data) {
        std::int64_t length = 0;
        DeflateStream d(CompressionLevel::Fastest, [&](const unsigned char*, std::size_t n) {
            length += static_cast<std::int64_t>(n);
            return true;
        });
        d.Feed(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        d.Finish();
        return length;
    };
    bool found = false;
    std::int64_t size = 131000;
    for (int attempt = 0; attempt < 40 && !found; ++attempt) {
        const std::string data = NoiseBytes(size, 3);
        const std::int64_t H = static_cast<std::int64_t>(MakeSplitHeader(source.string(), size, true).size());
        const std::int64_t want = P - H + P;
        const std::int64_t length = streamLength(data);
        if (length != want) {
            size += (want - length) != 0 ? (want - length) : 1;
            if (attempt > 20) {
                size += attempt % 3;
            }
            continue;
        }
        found = true;
        WriteFile(source, data);
        SplitRequest request = Request(source, P);
        request.compressed = true;
        request.level = CompressionLevel::Fastest;
        // The one stream that streamLength measures (blocks on several threads store noise).
        request.threads = 1;
        const auto lengths = RoundTrip(host, ctx, source, data, request);
        EXPECT_EQ(lengths, (std::vector<std::int64_t>{P, P, 19}));
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zarnik::test
