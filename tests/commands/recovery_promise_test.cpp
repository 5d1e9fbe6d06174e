// SPDX-License-Identifier: MIT
// What a recovery choice promises is what the recovery files it makes can do: the promise is
// worked out for sets of many shapes, the set is split and its recovery files written, and as
// many portions as promised (the first, NAME.exe, the short last one among them) are deleted
// and repaired byte for byte, by the repair and by Debian's par2; one more is beyond them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/recovery_command.h"
#include "commands/recovery_promise.h"
#include "commands/split_command.h"
#include "core/format/format.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "process_runner.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using recovery::RecoveryAmount;

struct Case {
    const char* what;
    std::int64_t size;
    std::int64_t portionSize;
    RecoveryAmount amount;
    bool selfRebuilding;
    bool compressed;
};

class RecoveryPromiseTest : public ::testing::Test {
protected:
    RecoveryPromiseTest() : table(MainTableWords()), ctx{host, drives, table, ZARNIK_BIN_DIR, tempFile} {}
    test::TempDir dir;
    test::ScriptedHost host;
    test::FakeDrives drives;
    TranslationTable table;
    TempFileRecord tempFile;
    EngineContext ctx;
};

TEST_F(RecoveryPromiseTest, EveryPromisedLossIsRepairedAndNoMore) {
    const std::vector<Case> cases = {
        {"4 floppies, any 1", 4'700'000, 1'457'664, {RecoveryAmount::Kind::Portions, 1}, false, false},
        {"4 floppies, any 2, NAME.exe",
         4'700'000,
         1'457'664,
         {RecoveryAmount::Kind::Portions, 2},
         true,
         false},
        {"4 floppies, 50 %", 4'700'000, 1'457'664, {RecoveryAmount::Kind::Percent, 50}, false, false},
        {"40 portions, any 3, compressed",
         2'400'000,
         60'000,
         {RecoveryAmount::Kind::Portions, 3},
         false,
         true},
        {"400 portions, any 1", 80'000'000, 200'000, {RecoveryAmount::Kind::Portions, 1}, false, false},
        {"40 portions, 10 %, NAME.exe", 2'400'000, 60'000, {RecoveryAmount::Kind::Percent, 10}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir / "set";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string original = test::Noise(static_cast<std::size_t>(c.size), 5);
        test::WriteFile(folder / "R.DOC", original);
        SplitRequest request;
        request.source = folder / "R.DOC";
        request.destination = folder;
        request.portionSize = c.portionSize;
        request.progressBars = false;
        request.recovery = c.amount;
        request.selfRebuilding = c.selfRebuilding;
        request.compressed = c.compressed;
        ASSERT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
        fs::remove(folder / "R.DOC");
        const std::set<std::int64_t> numbers = ListPortionNumbers(folder, "R.DOC.");
        const auto portions = static_cast<std::int64_t>(numbers.size());
        std::vector<std::uint64_t> lengths;
        for (const std::int64_t n : numbers) {
            lengths.push_back(fs::file_size(PortionName(folder, "R.DOC.", n, n == 1 && c.selfRebuilding)));
        }
        const RecoveryPromise promise = PromiseFor(c.amount, "R.DOC.", lengths, c.selfRebuilding,
                                                   static_cast<std::uint64_t>(c.portionSize));
        ASSERT_TRUE(promise.fits);
        // What the split said it can survive is the promise.
        EXPECT_NE(host.Messages().back().text.find(SurvivalText(promise.lostPortions, table)),
                  std::string::npos)
            << host.Messages().back().text;
        // And what its recovery files say of themselves.
        const SetRecoveryStatus status = CheckSetRecovery(ctx, folder, PortionFileName("R.DOC.", 2));
        EXPECT_EQ(status.portionsCovered, promise.lostPortions);
        // The outside PAR 2.0 reader agrees that the set is whole.
        if (test::RunShell("command -v par2 >/dev/null").exitCode == 0) {
            test::ProcessOptions options;
            options.workDir = folder;
            const test::ProcessResult par2 = test::RunShell("par2 verify -q R.DOC.par2", options);
            EXPECT_EQ(par2.exitCode, 0) << par2.out << par2.err;
        }
        if (promise.lostPortions == 0) {
            continue;
        }
        // The first portion, the short last one and those between, as many as promised.
        std::vector<std::int64_t> lost = {1, portions};
        for (std::int64_t n = 2; static_cast<std::uint32_t>(lost.size()) < promise.lostPortions + 1; ++n) {
            lost.push_back(n);
        }
        lost.resize(promise.lostPortions);
        std::map<fs::path, std::string> kept;
        for (const std::int64_t n : lost) {
            const fs::path path = PortionName(folder, "R.DOC.", n, n == 1 && c.selfRebuilding);
            kept[path] = test::ReadFile(path);
            fs::remove(path);
        }
        // Debian's PAR 2.0 program repairs the same losses from a copy.
        if (test::RunShell("command -v par2 >/dev/null").exitCode == 0) {
            const fs::path copy = dir / "copy";
            fs::remove_all(copy);
            fs::copy(folder, copy);
            test::ProcessOptions options;
            options.workDir = copy;
            const test::ProcessResult par2 = test::RunShell("par2 repair -q R.DOC.par2", options);
            EXPECT_EQ(par2.exitCode, 0) << par2.out << par2.err;
            for (const auto& [path, bytes] : kept) {
                EXPECT_TRUE(test::ReadFile(copy / path.filename()) == bytes) << path;
            }
        }
        RepairCommandRequest repair;
        repair.folder = folder;
        repair.entry = PortionFileName("R.DOC.", lost.back() == 2 ? 3 : 2);
        repair.progressBars = false;
        EXPECT_EQ(RunRepairCommand(repair, ctx), CommandOutcome::Done) << host.Messages().back().text;
        for (const auto& [path, bytes] : kept) {
            EXPECT_TRUE(fs::exists(path) && test::ReadFile(path) == bytes) << path;
        }
        // One more lost portion than promised is beyond the recovery files, and said to be.
        if (promise.lostPortions < portions) {
            for (std::int64_t n = 1; n <= static_cast<std::int64_t>(promise.lostPortions) + 1; ++n) {
                fs::remove(PortionName(folder, "R.DOC.", n, n == 1 && c.selfRebuilding));
            }
            const SetRecoveryStatus beyond =
                CheckSetRecovery(ctx, folder, PortionFileName("R.DOC.", portions));
            EXPECT_FALSE(beyond.Repairable());
        }
    }
}

// Before the split: the promise names the file and its portions, and a choice that covers no
// whole portion says so and names the one that does; one that cannot be written says so.
TEST_F(RecoveryPromiseTest, ThePromiseIsSaidBeforeTheSplit) {
    const RecoveryAmount one{RecoveryAmount::Kind::Portions, 1};
    const RecoveryAmount tenPercent{RecoveryAmount::Kind::Percent, 10};
    const std::vector<std::uint64_t> lengths = {1'457'664, 1'457'664, 1'457'664, 327'000};
    const RecoveryPromise floppies = PromiseFor(one, "REPORT.DOC.", lengths, false, 1'457'664);
    EXPECT_EQ(floppies.lostPortions, 1u);
    const std::string text = PromiseText(floppies, one, "REPORT.DOC", table);
    EXPECT_NE(text.find("For REPORT.DOC (4 portions): any 1 lost portion can be rebuilt"), std::string::npos)
        << text;
    const RecoveryPromise sparse = PromiseFor(tenPercent, "REPORT.DOC.", lengths, false, 1'457'664);
    EXPECT_EQ(sparse.lostPortions, 0u);
    EXPECT_EQ(PromiseText(sparse, tenPercent, "REPORT.DOC", table),
              "For REPORT.DOC (4 portions): 10% repairs damaged sectors but cannot rebuild a lost portion of "
              "this file; choose \"Any 1 lost portion\".");
    EXPECT_TRUE(PromiseText(floppies, {}, "REPORT.DOC", table).empty());
    // 400 portions of 60,000 bytes: their description alone is larger than a portion.
    const RecoveryPromise tooMany =
        PromiseFor(one, "REPORT.DOC.", std::vector<std::uint64_t>(400, 60'000), false, 60'000);
    EXPECT_FALSE(tooMany.fits);
    EXPECT_NE(PromiseText(tooMany, one, "REPORT.DOC", table).find("choose larger portions"),
              std::string::npos);
    table.SetActiveLanguage(1);
    EXPECT_NE(PromiseText(floppies, one, "REPORT.DOC", table).find("Pour REPORT.DOC (4 morceaux)"),
              std::string::npos);
}

}  // namespace
}  // namespace zarnik
