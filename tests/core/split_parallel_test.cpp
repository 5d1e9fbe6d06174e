// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/deflate/deflate_stream.h"
#include "core/split/split_cut.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

// Deflate blocks small enough for these sources to span several.
constexpr std::size_t kBlock = 40000;
constexpr std::int64_t B = kTransferBlock;

// The data stream a compressed split at `level` makes with `threads` threads.
std::string Stream(const std::string& data, int threads, CompressionLevel level = CompressionLevel::Fastest) {
    std::string out;
    const ByteSink sink = [&](const unsigned char* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return true;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (threads == 1) {
        DeflateStream d(level, sink);
        d.Feed(bytes, data.size());
        d.Finish();
    } else {
        BlockDeflate d(level, threads, kBlock, sink);
        d.Feed(bytes, data.size());
        d.Finish();
    }
    return out;
}

std::string Inflated(const std::string& stream) {
    std::string back;
    InflateStream in([&](const unsigned char* p, std::size_t n) {
        back.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    EXPECT_EQ(in.Feed(reinterpret_cast<const unsigned char*>(stream.data()), stream.size()),
              InflateStream::Status::Ok);
    EXPECT_TRUE(in.Done());
    return back;
}

// The portions the cut rule makes of `header` + `stream`: every portion but the last holds its
// room (or, before a last portion of one byte, a byte less), the last the rest and the end
// marker.
std::vector<std::string> ExpectedPortions(const std::string& header, const std::string& stream,
                                          std::int64_t portionSize) {
    std::vector<std::string> out;
    std::string current = header;
    std::int64_t cursor = 0;
    std::int64_t room = portionSize - static_cast<std::int64_t>(header.size());
    const std::int64_t total = static_cast<std::int64_t>(stream.size());
    for (;;) {
        const CutDecision cut = DecideCut(total - cursor, room, CutWriter::Compressed);
        const std::int64_t take = cut.last ? total - cursor : cut.take;
        current += stream.substr(static_cast<std::size_t>(cursor), static_cast<std::size_t>(take));
        cursor += take;
        if (cut.last) {
            out.push_back(current + std::string(kEndMarker));
            return out;
        }
        out.push_back(current);
        current.clear();
        room = portionSize;
    }
}

// The threads this process runs now.
int ThreadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// A thread count from a command line is capped so that the blocks in flight stay within the
// memory budget: a far larger count starts no more threads, and makes the same bytes.
TEST(BlockDeflateThreads, AreCappedByTheMemoryBudget) {
    // The number the terminal's help and manual page give.
    EXPECT_EQ(MaxDeflateThreads(kDeflateBlock), 14);
    EXPECT_GT(MaxDeflateThreads(kBlock), 100);
    EXPECT_EQ(MaxDeflateThreads(std::size_t{1} << 30), 1);

    std::string data(3 * kDeflateBlock + 12345, '\0');
    std::uint32_t x = 7;
    for (char& c : data) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>((x >> 24) % 16 + 'a');
    }
    const auto compress = [&](int threads, int* started) {
        std::string out;
        const int before = ThreadsOfThisProcess();
        BlockDeflate d(CompressionLevel::Fastest, threads, kDeflateBlock,
                       [&](const unsigned char* p, std::size_t n) {
                           out.append(reinterpret_cast<const char*>(p), n);
                           return true;
                       });
        *started = ThreadsOfThisProcess() - before;
        EXPECT_EQ(d.Feed(reinterpret_cast<const unsigned char*>(data.data()), data.size()),
                  BlockDeflate::Status::Ok);
        EXPECT_EQ(d.Finish(), BlockDeflate::Status::Ok);
        return out;
    };
    int many = 0;
    int two = 0;
    const std::string fromMany = compress(9999, &many);
    EXPECT_LE(many, MaxDeflateThreads(kDeflateBlock));
    EXPECT_GE(many, 1);
    EXPECT_TRUE(compress(2, &two) == fromMany);
    EXPECT_TRUE(Inflated(fromMany) == data);
}

class ParallelSplit : public SplitFixture {};

// Streams whose lengths fall on the cut rule's boundaries, the hidden ones of a compressed
// split: the source length is stepped until its stream (for one thread, and for blocks) has
// the wanted length. One thread gives the one-stream bytes; two and four threads the same
// block stream; both cut exactly by the rule.
TEST_F(ParallelSplit, StreamsOnTheCutBoundaries) {
    const std::int64_t P = 65536;  // a room of whole blocks: a last portion can be the marker alone
    const std::filesystem::path source = dir / "src" / "N.BIN";
    struct Target {
        const char* name;
        bool afterFirst;  // counted from the end of the first portion's room
        std::int64_t plus;
    };
    const std::vector<Target> targets = {
        // The transfer step would leave it all in the first portion, beyond its room.
        {"a byte below the first threshold", false, P - 1},
        {"the first threshold exactly", false, P},
        {"second portion a byte short of full", true, P - 1},
        {"second portion exactly full: marker alone", true, P},
        {"one byte in the third portion", true, P + 1},
        {"third portion a block over its room, less one", true, 2 * P + B - 1},
        {"third portion full, a block for the fourth", true, 2 * P + B},
    };
    for (const Target& t : targets) {
        std::vector<std::string> blockPortions;
        for (const int threads : {1, 2, 4}) {
            const std::string what = std::string(t.name) + ", threads " + std::to_string(threads);
            // Whole blocks of zeros, which keep every source longer than a portion and deflate
            // to almost nothing, then incompressible data, which comes out a little longer
            // than it is: the stream grows by a byte with each byte of the source, but for the
            // header of a stored block where a block begins.
            std::int64_t size = (t.afterFirst ? P : 0) + t.plus - 300;
            std::string data;
            std::string stream;
            std::string header;
            bool found = false;
            for (int attempt = 0; attempt < 60 && !found; ++attempt) {
                data = std::string(3 * kBlock, '\0') + NoiseBytes(size, 5);
                header = MakeSplitHeader(source.string(), static_cast<std::int64_t>(data.size()), true);
                const std::int64_t room1 = P - static_cast<std::int64_t>(header.size());
                const std::int64_t want = (t.afterFirst ? room1 : 0) + t.plus;
                stream = Stream(data, threads == 1 ? 1 : 2);
                const std::int64_t length = static_cast<std::int64_t>(stream.size());
                found = length == want;
                if (!found) {
                    size += want != length ? want - length : 1;
                    if (attempt > 20) {
                        size += attempt % 3;
                    }
                }
            }
            ASSERT_TRUE(found) << what;
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            WriteFile(source, data);
            SplitRequest request = Request(source, P);
            request.compressed = true;
            request.level = CompressionLevel::Fastest;
            request.threads = threads;
            request.deflateBlock = kBlock;
            request.ioChunk = 10000;
            SplitReport report;
            ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed) << what;
            EXPECT_TRUE(report.completed) << what;
            const auto portions = Portions(Dest(), "N.BIN.");
            EXPECT_EQ(portions, ExpectedPortions(header, stream, P)) << what;
            for (const std::string& portion : portions) {
                EXPECT_LE(static_cast<std::int64_t>(portion.size()), P) << what;
            }
            EXPECT_EQ(Inflated(DataStream(portions, header.size())), data) << what;
            if (threads == 2) {
                blockPortions = portions;
            } else if (threads == 4) {
                EXPECT_EQ(portions, blockPortions) << what;
            }
        }
    }
    EXPECT_TRUE(TmpEmpty());
}

// A block of noise is stored in the stream (header, then its bytes as they are); the first
// portion ends where that stored block begins, inside its header, where its bytes begin and
// where the block ends. Text and noise blocks alternate; every level. Two and three threads
// give the same portions, cut by the rule; one thread gives the one stream over the source.
TEST_F(ParallelSplit, StoredBlockOnAPortionBoundary) {
    const std::filesystem::path source = dir / "src" / "M.BIN";
    const std::string noise = NoiseBytes(static_cast<std::int64_t>(kBlock), 21);
    const std::string data = NoiseBytes(2 * static_cast<std::int64_t>(kBlock), 20) + noise +
                             TextBytes(static_cast<std::int64_t>(kBlock)) +
                             NoiseBytes(static_cast<std::int64_t>(kBlock), 22) + TextBytes(30000);
    WriteFile(source, data);
    const std::string header = MakeSplitHeader(source.string(), static_cast<std::int64_t>(data.size()), true);
    for (const auto level : {CompressionLevel::Fastest, CompressionLevel::Normal, CompressionLevel::Best}) {
        const std::string stream = Stream(data, 2, level);
        const std::size_t bytesAt = stream.find(noise);
        ASSERT_NE(bytesAt, std::string::npos);
        // The stored block's header: not the last block, LEN and NLEN of the block.
        const std::size_t storedAt = bytesAt - 5;
        const auto n = static_cast<unsigned>(kBlock);
        EXPECT_EQ(stream.substr(storedAt, 5),
                  std::string({'\0', static_cast<char>(n & 0xff), static_cast<char>(n >> 8),
                               static_cast<char>(~n & 0xff), static_cast<char>((~n >> 8) & 0xff)}));
        for (const std::size_t cutAt : {storedAt, storedAt + 2, bytesAt, bytesAt + kBlock}) {
            const std::int64_t P = static_cast<std::int64_t>(header.size() + cutAt);
            for (const int threads : {1, 2, 3}) {
                const std::string what = "level " + std::to_string(ZlibLevel(level)) + ", cut at " +
                                         std::to_string(cutAt) + ", threads " + std::to_string(threads);
                std::filesystem::remove_all(Dest());
                std::filesystem::create_directories(Dest());
                SplitRequest request = Request(source, P);
                request.compressed = true;
                request.level = level;
                request.threads = threads;
                request.deflateBlock = kBlock;
                request.ioChunk = 10000;
                SplitReport report;
                ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed) << what;
                EXPECT_TRUE(report.completed) << what;
                const auto portions = Portions(Dest(), "M.BIN.");
                const std::string expected = threads == 1 ? Stream(data, 1, level) : stream;
                EXPECT_TRUE(portions == ExpectedPortions(header, expected, P)) << what;
                EXPECT_TRUE(Inflated(DataStream(portions, header.size())) == data) << what;
            }
        }
    }
    EXPECT_TRUE(TmpEmpty());
}

// Cancel while a split on two threads is in its third portion: the workers end, the whole
// unfinished set goes, and the split ends as cancelled without a word of its own.
TEST_F(ParallelSplit, CancelInTheMiddleLeavesNothingBehind) {
    const auto source = MakeSource("C.BIN", NoiseBytes(2000000, 9));
    SplitRequest request = Request(source, 200000);
    request.compressed = true;
    request.level = CompressionLevel::Fastest;
    request.threads = 2;
    request.deflateBlock = 65536;
    request.ioChunk = 32768;
    bool third = false;
    host.onPump = [&](int) {
        if (std::filesystem::exists(Dest() / "C.BIN.3")) {
            third = true;
            host.cancel = true;
        }
    };
    SplitReport report;
    ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Cancelled);
    host.onPump = nullptr;
    EXPECT_TRUE(third);
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(std::filesystem::is_empty(Dest()));
    // "Operation Cancelled" is the split command's to say.
    EXPECT_TRUE(host.Messages().empty());
    EXPECT_TRUE(TmpEmpty());
}

// A compressed split needs no temporary space: 50 MB with TMPDIR on a 1 MiB memory disk.
// The mount needs a mount namespace of the test's own; where that is not allowed, skip.
TEST_F(ParallelSplit, FiftyMegabytesWithATinyTemporaryFolder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace of our own here";
    }
    const std::filesystem::path tiny = dir / "tiny";
    std::filesystem::create_directories(tiny);
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a memory disk here";
    }
    ::setenv("TMPDIR", tiny.c_str(), 1);
    std::string data = TextBytes(50000000);
    // Some incompressible stretches, so that the stream is several portions long.
    for (std::size_t at = 0; at + 300000 < data.size(); at += 5000000) {
        data.replace(at, 300000, NoiseBytes(300000, static_cast<std::uint32_t>(at)));
    }
    const auto source = MakeSource("BIG.BIN", data);
    SplitRequest request = Request(source, 1457664);
    request.compressed = true;
    request.level = CompressionLevel::Fastest;
    SplitReport report;
    EXPECT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(std::filesystem::is_empty(tiny));
    const auto portions = Portions(Dest(), "BIG.BIN.");
    EXPECT_GT(portions.size(), 2u);
    const std::size_t header = MakeSplitHeader(source.string(), 50000000, true).size();
    EXPECT_TRUE(Inflated(DataStream(portions, header)) == data);
    ::umount2(tiny.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace zarnik::test
