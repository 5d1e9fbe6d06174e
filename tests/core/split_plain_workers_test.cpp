// SPDX-License-Identifier: MIT
// A plain split of fixed-size portions copies them side by side on several workers: the set is
// byte for byte the one a single worker makes, portion after portion, and it rebuilds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/rebuild/rebuild_engine.h"
#include "core/split/split_cut.h"
#include "file_size_limit.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

constexpr std::int64_t B = kTransferBlock;
constexpr std::int64_t M = kEndMarkerLength;
constexpr std::int64_t P = 60000;

int ThreadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

class PlainWorkers : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        for (const auto& name : kStubFileNames) {
            const auto stub = std::filesystem::path(ZARNIK_BIN_DIR) / std::string(name);
            if (std::filesystem::exists(stub)) {
                std::filesystem::copy_file(stub, dir / "stubs" / std::string(name));
            }
        }
    }

    // Splits into a fresh folder of its own; the most threads the process ran at a pump.
    std::vector<std::string> Split(SplitRequest request, const std::filesystem::path& folder, int threads,
                                   int& threadsSeen) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        request.destination = folder;
        request.threads = threads;
        threadsSeen = 0;
        host = ScriptedHost();
        // The progress counter never goes back, however the workers' copies interleave.
        std::int64_t counter = 0;
        host.onPump = [&](int) {
            threadsSeen = std::max(threadsSeen, ThreadsOfThisProcess());
            EXPECT_GE(host.counter, counter);
            counter = host.counter;
        };
        SplitReport report;
        EXPECT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Completed);
        host.onPump = nullptr;
        EXPECT_TRUE(report.completed);
        return Portions(folder, request.source.filename().string() + ".");
    }

    std::string Rebuilt(const std::filesystem::path& folder, const std::string& first) {
        auto job = OpenSplitFile(ctx, folder, first);
        EXPECT_TRUE(job);
        if (!job) {
            return {};
        }
        const std::filesystem::path out = dir / "rebuilt";
        File output;
        EXPECT_TRUE(output.Open(out, File::Mode::CreateTruncate));
        EXPECT_EQ(Rebuild(ctx, *job, std::move(output), out), RebuildOutcome::RebuildCompleted);
        std::string bytes = ReadFile(out);
        std::filesystem::remove(out);
        return bytes;
    }
};

// Sources on the boundaries of the plain cut: portions filled exactly, a byte over, a last
// portion that must give a byte to the marker's portion, a source shorter than two portions,
// rooms of whole blocks; with and without a self-rebuilding first portion. One worker and two
// make the same files, which rebuild to the source.
TEST_F(PlainWorkers, TwoWorkersMakeTheSetOneWorkerMakes) {
    const std::filesystem::path source = dir / "src" / "W.BIN";
    struct Row {
        const char* name;
        std::int64_t portion;
        bool stub;
        // The data beyond whole portions' rooms (the first portion's room is less its header).
        std::int64_t fullPortions;
        std::int64_t extra;
    };
    const std::vector<Row> rows = {
        {"shorter than two portions", P, false, 1, 1000},
        {"exactly two portions of data", P, false, 2, 0},
        {"a byte over two portions", P, false, 2, 1},
        {"last data and marker exactly fill it", P, false, 3, -M},
        {"last data a byte short of room for the marker", P, false, 3, -M + 1},
        {"many portions", P, false, 12, 777},
        {"rooms of whole blocks", 2 * B, false, 5, B},
        {"self-rebuilding, many portions", P, true, 6, 555},
        {"self-rebuilding, exactly full", P, true, 3, 0},
    };
    const int baseline = ThreadsOfThisProcess();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The header holds the source's length: its size settles in a few steps.
        std::int64_t size = row.portion * row.fullPortions;
        for (int step = 0; step < 4; ++step) {
            const auto header =
                static_cast<std::int64_t>(MakeSplitHeader(source.string(), size, false).size());
            std::int64_t stub = 0;
            if (row.stub) {
                stub = static_cast<std::int64_t>(std::filesystem::file_size(dir / "stubs" / "Zarnikue.dat")) +
                       512;
            }
            size = row.portion * row.fullPortions - header - stub + row.extra;
        }
        const std::string data = NoiseBytes(size, 11);
        WriteFile(source, data);
        SplitRequest request = Request(source, row.portion);
        request.selfRebuilding = row.stub;
        request.ioChunk = 10000;
        int oneSeen = 0;
        int twoSeen = 0;
        const auto one = Split(request, dir / "one", 1, oneSeen);
        const auto two = Split(request, dir / "two", 2, twoSeen);
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == two);
        EXPECT_EQ(Sizes(one), Sizes(two));
        // Two workers beside the driver thread; one worker is the driver thread alone.
        EXPECT_EQ(oneSeen, baseline);
        EXPECT_EQ(twoSeen, baseline + 2);
        for (const std::string& portion : two) {
            EXPECT_LE(static_cast<std::int64_t>(portion.size()), row.portion);
        }
        const std::string first = std::string("W.BIN.") + (row.stub ? "exe" : "1");
        EXPECT_TRUE(Rebuilt(dir / "two", first) == data);
    }
    EXPECT_EQ(ThreadsOfThisProcess(), baseline);
    EXPECT_TRUE(TmpEmpty());
}

// Cancel while two workers copy: the workers end, every portion created goes, and the cancel
// is said once.
TEST_F(PlainWorkers, CancelLeavesNothingBehind) {
    const auto source = MakeSource("C.BIN", NoiseBytes(2000000, 9));
    SplitRequest request = Request(source, 100000);
    request.threads = 2;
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

// A disk that fills while two workers copy: the write failure is said once and no portion
// stays, whichever worker met it.
TEST_F(PlainWorkers, FullDiskLeavesNothingBehind) {
    const auto source = MakeSource("F.BIN", NoiseBytes(1000000, 4));
    SplitRequest request = Request(source, 300000);
    request.threads = 2;
    SplitReport report;
    {
        const FileSizeLimit limit(250000);
        ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Stopped);
    }
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(std::filesystem::is_empty(Dest()));
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, table.Translate("UnableWrite"));
    EXPECT_EQ(host.Messages()[0].helpTopic, 42);
}

}  // namespace
}  // namespace zarnik::test
