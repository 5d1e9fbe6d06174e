// SPDX-License-Identifier: MIT
// A split set fits its disks: no portion is longer than its room, the end marker included.
// The cases sit on the boundaries of the last portion's cut; each set is read back portion by
// portion, rebuilt, verified and, with a stub, rebuilt by the self-rebuilder.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/deflate/block_deflate.h"
#include "core/deflate/deflate_stream.h"
#include "core/format/checksum_file.h"
#include "core/format/sha256.h"
#include "core/rebuild/rebuild_engine.h"
#include "core/split/split_cut.h"
#include "core/verify/verify_engine.h"
#include "process_runner.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

constexpr std::int64_t B = kTransferBlock;
constexpr std::int64_t M = kEndMarkerLength;
constexpr std::int64_t kStubReserve = 512;
// Deflate blocks small enough for these sources to span several on two threads.
constexpr std::size_t kDeflateBlock = 40000;

// The length of the data stream a compressed split at the fastest level makes.
std::int64_t StreamLength(const std::string& data, int threads) {
    std::int64_t length = 0;
    const ByteSink sink = [&](const unsigned char*, std::size_t n) {
        length += static_cast<std::int64_t>(n);
        return true;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (threads == 1) {
        DeflateStream d(CompressionLevel::Fastest, sink);
        d.Feed(bytes, data.size());
        d.Finish();
    } else {
        BlockDeflate d(CompressionLevel::Fastest, threads, kDeflateBlock, sink);
        d.Feed(bytes, data.size());
        d.Finish();
    }
    return length;
}

struct Case {
    const char* name;
    bool compressed;
    bool stub;
    bool freeSpace;
    // The portion size; in free-space mode the free space when the split starts.
    std::int64_t portion;
    // The data stream's length beyond the first portion's room (negative: short of it).
    std::int64_t beyondFirst;
    // Data bytes of the first portion less than its room, then of every later portion.
    std::int64_t firstShort;
    std::vector<std::int64_t> later;
};

class LastPortion : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        // The real stub data files: the self-rebuilder runs, and readers find headers behind it.
        for (const auto& name : kStubFileNames) {
            const auto stub = std::filesystem::path(ZARNIK_BIN_DIR) / std::string(name);
            if (std::filesystem::exists(stub)) {
                std::filesystem::copy_file(stub, dir / "stubs" / std::string(name));
            }
        }
    }

    std::int64_t StubBytes(bool compressed) const {
        return static_cast<std::int64_t>(std::filesystem::file_size(
                   dir / "stubs" / (compressed ? "Zarnikce.dat" : "Zarnikue.dat"))) +
               kStubReserve;
    }

    // A source whose data stream is exactly `beyondFirst` bytes longer than the first
    // portion's room (the room depends on the header, which holds the source's length).
    bool MakeSource(const Case& c, int threads, std::string& data) {
        const std::int64_t stub = c.stub ? StubBytes(c.compressed) : 0;
        const auto want = [&](std::int64_t size) {
            const auto header =
                static_cast<std::int64_t>(MakeSplitHeader(m_source.string(), size, c.compressed).size());
            return c.portion - stub - header + c.beyondFirst;
        };
        if (!c.compressed) {
            std::int64_t size = want(c.portion);
            for (int attempt = 0; attempt < 3 && want(size) != size; ++attempt) {
                size = want(size);
            }
            data = NoiseBytes(size, 3);
            return want(size) == size;
        }
        // Whole deflate blocks of zeros, which keep the source longer than a portion and deflate
        // to almost nothing, then incompressible bytes, a little longer deflated (on several
        // threads stored, a byte more for each byte but for a block's header where one begins):
        // the noise is stepped to the length. A length the stream steps over is looked for
        // behind another number of zero blocks.
        const auto zeroBlocks = static_cast<std::size_t>(c.portion + 1000) / kDeflateBlock + 1;
        for (std::size_t extra = 0; extra < 10; ++extra) {
            std::int64_t noise = want(c.portion) - 300;
            for (int attempt = 0; attempt < 20; ++attempt) {
                data = std::string((zeroBlocks + extra) * kDeflateBlock, '\0') + NoiseBytes(noise, 5);
                const std::int64_t target = want(static_cast<std::int64_t>(data.size()));
                const std::int64_t length = StreamLength(data, threads);
                if (length == target) {
                    return true;
                }
                noise += target != length ? target - length : 1;
            }
        }
        return false;
    }

    // Rebuilds the set with the rebuild engine and reads it whole with verify.
    void RebuildAndVerify(const std::string& first, const std::string& data, const std::string& what) {
        auto job = OpenSplitFile(ctx, Dest(), first);
        ASSERT_TRUE(job) << what;
        const std::filesystem::path out = dir / "out" / "rebuilt";
        std::filesystem::create_directories(out.parent_path());
        File output;
        ASSERT_TRUE(output.Open(out, File::Mode::CreateTruncate)) << what;
        EXPECT_EQ(Rebuild(ctx, *job, std::move(output), out), RebuildOutcome::RebuildCompleted) << what;
        EXPECT_TRUE(ReadFile(out) == data) << what;
        std::filesystem::remove(out);

        const VerifyReport report = VerifySet(ctx, Dest(), first);
        EXPECT_EQ(report.fault, VerifyFault::None) << what;
        EXPECT_EQ(report.verdict, VerifyVerdict::Whole) << what;
        EXPECT_EQ(report.rebuiltBytes, static_cast<std::int64_t>(data.size())) << what;
    }

    // The self-rebuilder, run from another folder, writes the file beside its portions.
    void RunSelfRebuilder(const std::string& data, const std::string& what) {
        const std::filesystem::path elsewhere = dir / "elsewhere";
        std::filesystem::create_directories(elsewhere);
        ProcessOptions options;
        options.workDir = elsewhere;
        options.mergeErrors = true;
        const ProcessResult run =
            RunShell(ShellQuoted(Dest() / (m_source.filename().string() + ".exe")), options);
        EXPECT_EQ(run.exitCode, 0) << what << run.out;
        const std::filesystem::path rebuilt = Dest() / m_source.filename();
        EXPECT_TRUE(ReadFile(rebuilt) == data) << what;
        std::filesystem::remove(rebuilt);
    }

    void Run(const Case& c, int threads) {
        const std::string what = std::string(c.name) + ", threads " + std::to_string(threads);
        SCOPED_TRACE(what);
        std::string data;
        ASSERT_TRUE(MakeSource(c, threads, data));
        WriteFile(m_source, data);
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directories(Dest());

        // In free-space mode the later portions find the rooms of the fixed-size mode's
        // portions below: what the disk reports once the empty file exists.
        const std::map<int, std::int64_t> rooms = {{2, 70000}, {3, 50000}};
        auto& disk = drives.Add(Dest(), DriveType::Fixed, std::int64_t{1} << 40);
        disk.freeOverride = nullptr;
        if (c.freeSpace) {
            disk.freeOverride = [&]() -> std::int64_t {
                for (auto it = rooms.rbegin(); it != rooms.rend(); ++it) {
                    const auto p = Dest() / (m_source.filename().string() + "." + std::to_string(it->first));
                    std::error_code ec;
                    if (std::filesystem::exists(p) && std::filesystem::file_size(p, ec) == 0) {
                        return it->second;
                    }
                }
                return c.portion;
            };
        }
        SplitRequest request = Request(m_source, c.freeSpace ? kFreeSpacePortion : c.portion);
        request.compressed = c.compressed;
        request.level = CompressionLevel::Fastest;
        request.threads = threads;
        request.deflateBlock = kDeflateBlock;
        request.selfRebuilding = c.stub;
        request.checksumFile = true;
        request.ioChunk = 10000;
        SplitReport report;
        ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
        disk.freeOverride = nullptr;
        ASSERT_TRUE(report.completed);

        const std::string base = m_source.filename().string() + ".";
        const auto portions = Portions(Dest(), base);
        const std::int64_t stub = c.stub ? StubBytes(c.compressed) : 0;
        const std::int64_t header = static_cast<std::int64_t>(
            MakeSplitHeader(m_source.string(), static_cast<std::int64_t>(data.size()), c.compressed).size());
        // The exact sizes: the first portion's prefix (stub and header) and data, every later
        // portion's data, and the marker on the last.
        std::vector<std::int64_t> expected = {c.portion - (c.stub ? kStubReserve : 0) - c.firstShort};
        expected.insert(expected.end(), c.later.begin(), c.later.end());
        expected.back() += M;
        EXPECT_EQ(Sizes(portions), expected);
        // No portion exceeds its room: the portion size (less the stub's reserve on a
        // self-rebuilding first portion), or in free-space mode what the disk had for it.
        for (std::size_t i = 0; i < portions.size(); ++i) {
            const int number = static_cast<int>(i + 1);
            std::int64_t room = number == 1 ? c.portion - (c.stub ? kStubReserve : 0) : c.portion;
            if (c.freeSpace && rooms.count(number) != 0) {
                room = rooms.at(number);
            }
            EXPECT_LE(static_cast<std::int64_t>(portions[i].size()), room) << "portion " << number;
        }
        // The data stream is the source (or deflates to it), byte for byte.
        const std::string stream =
            DataStream(portions, static_cast<std::size_t>(stub - (c.stub ? kStubReserve : 0) + header));
        if (!c.compressed) {
            EXPECT_TRUE(stream == data);
        }
        // The digests taken as the bytes passed are those of the portions on disk.
        ASSERT_EQ(report.checksums.portions.size(), portions.size());
        for (std::size_t i = 0; i < portions.size(); ++i) {
            const std::string name = i == 0 && c.stub ? base + "exe" : base + std::to_string(i + 1);
            EXPECT_EQ(report.checksums.portions[i].name, name);
            EXPECT_EQ(report.checksums.portions[i].sha256, Sha256::Of(portions[i])) << name;
        }

        // With the checksum file beside it, the rebuild and verify check every byte.
        ASSERT_TRUE(WriteChecksumFile(Dest() / ChecksumFileName(base), report.checksums));
        const std::string first = c.stub ? base + "exe" : base + "1";
        RebuildAndVerify(first, data, what);
        if (c.stub) {
            RunSelfRebuilder(data, what);
        }
        EXPECT_TRUE(TmpEmpty());
    }

    std::filesystem::path m_source = dir / "src" / "N.BIN";
};

TEST_F(LastPortion, EveryPortionFitsItsRoomAndTheSetRebuilds) {
    const std::int64_t P = 60000;
    const std::vector<Case> cases = {
        // Plain. The source is at least a portion long, so a plain first portion always has
        // more data than room: with a little over, it is filled and a second takes the rest.
        {"plain, first portion over by 1,000", false, false, false, P, 1000, 0, {1000}},
        {"plain, last data and marker exactly fill it", false, false, false, P, P - M, 0, {P - M}},
        {"plain, last a byte over with its marker", false, false, false, P, P - M + 1, 0, {P - M, 1}},
        {"plain, last data exactly its room", false, false, false, P, P, 0, {P - 1, 1}},
        {"plain, last data 1,000 beyond its room", false, false, false, P, P + 1000, 0, {P, 1000}},
        // The most data the transfer step leaves beyond a 60,000-byte room.
        {"plain, last data 5,535 beyond its room", false, false, false, P, P + 5535, 0, {P, 5535}},
        // The most it leaves beyond any room (a room of two blocks and a byte): one more
        // portion of 32,785 bytes, which a portion of the smallest size holds.
        {"plain, largest overflow", false, false, false, 2 * B + 1, 2 * B + 1 + B - 2, 0, {2 * B + 1, B - 2}},
        // With a stub the first portion's room is smaller than the source by more than the stub
        // (a source is at least a portion long, and the plain stub takes some 28,000 bytes).
        {"plain, stub, first portion over by 40,000", false, true, false, P, 40000, 0, {40000}},
        {"plain, stub, last data exactly its room", false, true, false, P, P, 0, {P - 1, 1}},
        // Free-space mode: 100,000 bytes free at the start, then 70,000 and 50,000.
        {"plain, free space, last exactly full",
         false,
         false,
         true,
         100000,
         70000 + 50000 - M,
         0,
         {70000, 50000 - M}},
        {"plain, free space, last 10 bytes short of the marker",
         false,
         false,
         true,
         100000,
         70000 + 49990,
         0,
         {70000, 49989, 1}},
        {"plain, free space, last data 1,000 beyond",
         false,
         false,
         true,
         100000,
         70000 + 51000,
         0,
         {70000, 50000, 1000}},

        // Compressed.
        {"compressed, one portion exactly full", true, false, false, P, -M, M, {}},
        {"compressed, one portion a byte over", true, false, false, P, -M + 1, M, {1}},
        {"compressed, one portion data exactly its room", true, false, false, P, 0, 1, {1}},
        {"compressed, stub, one portion exactly full", true, true, false, P, -M, M, {}},
        {"compressed, stub, one portion 500 over", true, true, false, P, 500, 0, {500}},
        {"compressed, last data and marker exactly fill it", true, false, false, P, P - M, 0, {P - M}},
        {"compressed, last a byte over with its marker", true, false, false, P, P - M + 1, 0, {P - M, 1}},
        {"compressed, last data exactly its room", true, false, false, P, P, 0, {P - 1, 1}},
        {"compressed, last data 1,000 beyond its room", true, false, false, P, P + 1000, 0, {P, 1000}},
        // A room of whole blocks filled exactly: the last portion is the marker alone, as ever.
        {"compressed, marker alone after whole blocks", true, false, false, 2 * B, 2 * B, 0, {2 * B, 0}},
        {"compressed, free space, last 10 bytes short of the marker",
         true,
         false,
         true,
         100000,
         70000 + 49990,
         0,
         {70000, 49989, 1}},
        {"compressed, free space, last data 1,000 beyond",
         true,
         false,
         true,
         100000,
         70000 + 51000,
         0,
         {70000, 50000, 1000}},
    };
    for (const Case& c : cases) {
        for (const int threads : {1, 2}) {
            if (!c.compressed && threads == 2) {
                continue;
            }
            Run(c, threads);
        }
    }
}

// 3 × 1,457,664 + 100 bytes to 1.44M floppies: the third portion fills its disk and a fourth
// takes the rest (100 bytes and the header's worth) with the marker, after its own prompt for
// the next disk like any other portion. The set rebuilds from its disks.
TEST_F(LastPortion, ThreeFloppiesAndAHundredBytesTakeAFourthDisk) {
    const std::int64_t P = kFloppy144M;
    const std::string data = NoiseBytes(3 * P + 100, 9);
    WriteFile(m_source, data);
    auto& floppy = drives.Add(Dest(), DriveType::Removable, P);
    floppy.freeOverride = [&] { return P; };  // a fresh disk each time
    host.answers = {Answer::Ok, Answer::Ok, Answer::Ok};
    SplitReport report;
    ASSERT_EQ(SplitFile(Request(m_source, P), ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.portionNumber, 4);
    const std::vector<std::string> prompts(3, table.Translate("NextDisk"));
    std::vector<std::string> boxes;
    for (const auto& e : host.events) {
        boxes.push_back(e.text);
    }
    boxes.pop_back();
    EXPECT_EQ(boxes, prompts);
    EXPECT_EQ(host.events.back().text, table.Translate("SplitOK"));

    const auto portions = Portions(Dest(), "N.BIN.");
    const auto header =
        static_cast<std::int64_t>(MakeSplitHeader(m_source.string(), 3 * P + 100, false).size());
    EXPECT_EQ(Sizes(portions), (std::vector<std::int64_t>{P, P, P, 100 + header + M}));
    EXPECT_TRUE(DataStream(portions, static_cast<std::size_t>(header)) == data);

    // Reading the disks back asks for each next one.
    host.events.clear();
    host.answers = {Answer::Ok, Answer::Ok, Answer::Ok};
    auto job = OpenSplitFile(ctx, Dest(), "N.BIN.4");
    ASSERT_TRUE(job);
    const std::filesystem::path out = dir / "rebuilt";
    File output;
    ASSERT_TRUE(output.Open(out, File::Mode::CreateTruncate));
    EXPECT_EQ(Rebuild(ctx, *job, std::move(output), out), RebuildOutcome::RebuildCompleted);
    EXPECT_TRUE(ReadFile(out) == data);
    EXPECT_EQ(host.events.size(), 3u);
}

// The prompt for the extra portion's disk can be refused like any other: the split stops as
// cancelled, from the plain writer and from the compressed one, whose extra portion starts
// only once the stream has ended, and leaves "Operation Cancelled" to the split command.
TEST_F(LastPortion, CancelAtTheExtraPortionsPromptIsSaidOnce) {
    const std::int64_t P = 60000;
    const Case cases[] = {
        {"plain", false, false, false, P, 1000, 0, {1000}},
        {"compressed", true, false, false, P, -M + 1, M, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int threads : {1, 2}) {
            if (!c.compressed && threads == 2) {
                continue;
            }
            std::string data;
            ASSERT_TRUE(MakeSource(c, threads, data));
            WriteFile(m_source, data);
            std::filesystem::remove_all(Dest());
            std::filesystem::create_directories(Dest());
            auto& floppy = drives.Add(Dest(), DriveType::Removable, P);
            floppy.freeOverride = [&] { return P; };
            host = ScriptedHost();
            host.answers = {Answer::Cancel};
            SplitRequest request = Request(m_source, P);
            request.compressed = c.compressed;
            request.level = CompressionLevel::Fastest;
            request.threads = threads;
            request.deflateBlock = kDeflateBlock;
            SplitReport report;
            ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Cancelled);
            EXPECT_FALSE(report.completed);
            ASSERT_EQ(host.events.size(), 1u);
            EXPECT_EQ(host.events[0].text, table.Translate("NextDisk"));
            EXPECT_TRUE(TmpEmpty());
        }
    }
}

}  // namespace
}  // namespace zarnik::test
