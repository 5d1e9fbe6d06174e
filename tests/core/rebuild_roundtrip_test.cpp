// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include "core/rebuild/compare_engine.h"
#include "core/split/split_engine.h"
#include "rebuild_fixture.h"

namespace zarnik {
namespace {

using test::Compressible;
using test::Pattern;
using test::RebuildFixture;
using test::TempDir;
using test::WriteFile;

// Split with the real engine, rebuild, compare: over sizes around the cut boundaries, stored
// and the three levels, with and without the self-rebuilder.
TEST(RebuildRoundTrip, SplitThenRebuildGivesTheSource) {
    constexpr std::int64_t kPortion = 60000;
    TempDir sourceDir;
    const std::filesystem::path source = sourceDir / "SRC.BIN";
    struct Mode {
        const char* name;
        bool compressed;
        CompressionLevel level;
    };
    const Mode modes[] = {{"stored", false, CompressionLevel::Normal},
                          {"fastest", true, CompressionLevel::Fastest},
                          {"normal", true, CompressionLevel::Normal},
                          {"best", true, CompressionLevel::Best}};
    const std::int64_t header =
        static_cast<std::int64_t>(MakeSplitHeader(source.string(), 100000, false).size());
    for (const bool stub : {false, true}) {
        // The first portion's data room, then the boundaries of the cut rule around it.
        const std::int64_t stubBytes = stub ? static_cast<std::int64_t>(std::filesystem::file_size(
                                                  std::filesystem::path(ZARNIK_BIN_DIR) / "Zarnikue.dat")) +
                                                  512
                                            : 0;
        const std::int64_t room = kPortion - header - stubBytes;
        std::vector<std::int64_t> sizes = {kPortion, kPortion + 1};
        for (const std::int64_t edge :
             {room + 32768, room + kPortion, room + kPortion + 32768, room + 2 * kPortion}) {
            for (const std::int64_t d : {-1, 0, 1}) {
                sizes.push_back(edge + d);
            }
        }
        sizes.push_back(5 * kPortion + 12345);
        for (const Mode& mode : modes) {
            for (const std::int64_t size : sizes) {
                const std::string what =
                    std::string(mode.name) + (stub ? " stub " : " ") + std::to_string(size);
                // Random data keeps compressed sizes near the stored ones, so they cross the
                // same boundaries; every other size compresses well instead.
                const std::string data = size % 2 == 0 ? Pattern(static_cast<std::size_t>(size), 3)
                                                       : Compressible(static_cast<std::size_t>(size));
                WriteFile(source, data);
                RebuildFixture f;
                for (const auto& name : kStubFileNames) {
                    // A build without the cross compiler has no Windows stub data files.
                    const auto stub = std::filesystem::path(ZARNIK_BIN_DIR) / std::string(name);
                    if (std::filesystem::exists(stub)) {
                        std::filesystem::copy_file(stub, f.stubs() / std::string(name));
                    }
                }
                SplitRequest request;
                request.source = source;
                request.destination = f.folder();
                request.portionSize = kPortion;
                request.selfRebuilding = stub;
                request.compressed = mode.compressed;
                request.level = mode.level;
                SplitReport report;
                ASSERT_EQ(SplitFile(request, f.ctx(), &report), SplitOutcome::Completed) << what;
                ASSERT_TRUE(report.completed) << what;
                f.host.events.clear();
                f.host.ClearCancel();

                const auto r = f.Run(stub ? "SRC.BIN.exe" : "SRC.BIN.1");
                ASSERT_TRUE(r.opened) << what;
                EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted) << what;
                EXPECT_TRUE(f.host.Messages().empty()) << what;
                EXPECT_EQ(CompareFiles(source, r.outputPath, {}), CompareResult::Same) << what;
                EXPECT_TRUE(f.TempFolderEmpty()) << what;
            }
        }
    }
}

// A compressed split and its rebuild need no temporary space: 50 MB with TMPDIR on a 1 MiB
// memory disk. The mount needs a mount namespace of the test's own; where that is not
// allowed, skip.
TEST(RebuildRoundTrip, FiftyMegabytesWithATinyTemporaryFolder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "no mount namespace of our own here";
    }
    TempDir sourceDir;
    const std::filesystem::path tiny = sourceDir / "tiny";
    std::filesystem::create_directories(tiny);
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a memory disk here";
    }
    std::string data = Compressible(50000000);
    // Incompressible stretches make the stream several portions long.
    for (std::size_t at = 0; at + 300000 < data.size(); at += 5000000) {
        data.replace(at, 300000, Pattern(300000, static_cast<unsigned>(at)));
    }
    const std::filesystem::path source = sourceDir / "BIG.BIN";
    WriteFile(source, data);
    RebuildFixture f;
    ::setenv("TMPDIR", tiny.c_str(), 1);
    SplitRequest request;
    request.source = source;
    request.destination = f.folder();
    request.portionSize = 1457664;
    request.compressed = true;
    request.level = CompressionLevel::Fastest;
    SplitReport report;
    ASSERT_EQ(SplitFile(request, f.ctx(), &report), SplitOutcome::Completed);
    ASSERT_TRUE(report.completed);
    EXPECT_TRUE(std::filesystem::exists(f.folder() / "BIG.BIN.3"));
    f.host.events.clear();
    f.host.ClearCancel();
    const auto r = f.Run("BIG.BIN.1");
    EXPECT_EQ(r.outcome, RebuildOutcome::RebuildCompleted);
    EXPECT_TRUE(f.host.Messages().empty());
    EXPECT_TRUE(r.output == data);
    EXPECT_TRUE(std::filesystem::is_empty(tiny));
    ::umount2(tiny.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace zarnik
