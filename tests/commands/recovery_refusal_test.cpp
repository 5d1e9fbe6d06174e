// SPDX-License-Identifier: MIT
// Recovery files that could not describe the set are refused before the portions they could
// not describe are written: at the start where the count is known, as soon as it is reached
// where it is known only as the split goes (compressed data).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/recovery_companion.h"
#include "commands/recovery_promise.h"
#include "commands/split_command.h"
#include "core/format/format.h"
#include "core/recovery/gf16.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using recovery::RecoveryAmount;

struct RecoveryRefusal : ::testing::Test {
    TempDir src, dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};

    SplitRequest Request(std::int64_t portionSize) const {
        SplitRequest request;
        request.source = src / "DATA.BIN";
        request.destination = dir.path();
        request.portionSize = portionSize;
        request.progressBars = false;
        request.recovery = {RecoveryAmount::Kind::Portions, 1};
        return request;
    }
    // The fewest portions (all whole but a last one of a byte) whose recovery files cannot
    // describe them, by the promise's own rule; 0 when there is none below the most slices.
    std::int64_t FirstNotFitting(const SplitRequest& request) const {
        const auto fits = [&](std::int64_t n) {
            std::vector<std::uint64_t> lengths(static_cast<std::size_t>(n),
                                               static_cast<std::uint64_t>(request.portionSize));
            lengths.back() = 1;
            return PromiseFor(request.recovery, "DATA.BIN.", lengths, false,
                              static_cast<std::uint64_t>(request.portionSize))
                .fits;
        };
        std::int64_t n = 2;
        while (n <= recovery::kMaxInputSlices && fits(n)) {
            n += std::max<std::int64_t>(1, n / 64);
        }
        if (n > recovery::kMaxInputSlices) {
            return 0;
        }
        while (n > 2 && !fits(n - 1)) {
            --n;
        }
        return n;
    }
};

TEST_F(RecoveryRefusal, TheCompanionAdmitsWhatItsFilesCanDescribe) {
    struct Case {
        std::int64_t portionSize;
        RecoveryAmount amount;
    };
    for (const Case c :
         {Case{60000, {RecoveryAmount::Kind::Portions, 1}}, Case{60000, {RecoveryAmount::Kind::Percent, 10}},
          Case{1457664, {RecoveryAmount::Kind::Portions, 3}}}) {
        SCOPED_TRACE(c.portionSize);
        SplitRequest request = Request(c.portionSize);
        request.recovery = c.amount;
        const std::int64_t limit = FirstNotFitting(request);
        if (limit == 0) {
            RecoveryCompanion companion(request, ctx);
            EXPECT_TRUE(companion.Admits(recovery::kMaxInputSlices));
            continue;
        }
        {
            RecoveryCompanion companion(request, ctx);
            EXPECT_TRUE(companion.Admits(2));
            EXPECT_TRUE(companion.Admits(limit - 1));
            EXPECT_FALSE(companion.Admits(limit));
        }
        RecoveryCompanion companion(request, ctx);
        EXPECT_FALSE(companion.Admits(limit + 1));
    }
}

TEST_F(RecoveryRefusal, ACompressedSplitStopsAtThePortionItsRecoveryFilesCannotDescribe) {
    SplitRequest request = Request(60000);
    request.compressed = true;
    request.level = CompressionLevel::Fastest;
    const std::int64_t limit = FirstNotFitting(request);
    ASSERT_GT(limit, 2);
    // Data that does not deflate: more portions than the limit.
    WriteFile(src / "DATA.BIN", Noise(static_cast<std::size_t>(limit + 4) * 60000, 3));
    drives.Add(dir.path(), DriveType::Fixed, std::int64_t{1} << 34);
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, table.Translate("RecoveryTooManyPortions"));
    EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing of the set is left";
    // The last portion begun is the last one the recovery files could describe.
    EXPECT_EQ(host.portionLine, table.Translate("PortionsProcessed") + std::to_string(limit - 1));
}

}  // namespace
}  // namespace zarnik::test
