#include <gtest/gtest.h>

#include "core/compare_engine.h"
#include "core/split_engine.h"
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
                ASSERT_EQ(SplitFile(request, f.ctx(), &report), kSplitDone) << what;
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

}  // namespace
}  // namespace zarnik
