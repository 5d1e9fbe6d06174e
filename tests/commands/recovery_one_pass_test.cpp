// SPDX-License-Identifier: MIT
// Recovery files made as a plain split writes its portions, without a second read: the same
// files as those made from the finished portions, which par2 verifies too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/recovery_companion.h"
#include "core/format/format.h"
#include "core/recovery/recovery_set.h"
#include "core/split/split_engine.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "noise.h"
#include "process_runner.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using recovery::RecoveryAmount;

// Drives SplitFile with a RecoveryCompanion attached and judges it by what is left on disk. In the
// first test, fed by kCases, a split fills one folder, its portions are copied to a second,
// WriteRecoveryFiles runs on the copies, and NamesIn lists both results for comparison by name,
// then by content. The second test cancels through the host's pump hook and expects an empty
// folder. The companion is built from the finished request before the split starts.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::path& path : recovery::FindRecoveryFiles(folder, "DATA.BIN.")) {
        names.push_back(path.filename().string());
    }
    return names;
}

struct OnePassCase {
    const char* name;
    std::size_t size;
    std::int64_t portionSize;
    int threads;
    std::size_t ioChunk;  // 0: the usual
    bool selfRebuilding;
    RecoveryAmount amount;
};

// In the first case 60000 is no multiple of 9999: six steps reach 59994, so portion ends and step
// ends do not line up. The second needs at least eleven portions for its 1000003 bytes, and the
// last source is 19 bytes short of two full portions.
const OnePassCase kCases[] = {
    {"one thread, steps that cut slices anywhere",
     250000,
     60000,
     1,
     9999,
     false,
     {RecoveryAmount::Kind::Portions, 1}},
    {"portions side by side", 1000003, 100000, 4, 0, false, {RecoveryAmount::Kind::Percent, 30}},
    {"self-rebuilding first portion", 300000, 70000, 2, 0, true, {RecoveryAmount::Kind::Portions, 2}},
    {"a last portion of the end marker's size",
     120000 - 19,
     60000,
     1,
     0,
     false,
     {RecoveryAmount::Kind::Portions, 1}},
};

TEST(RecoveryOnePass, GivesTheFilesTheFinishedPortionsGive) {
    for (const OnePassCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir src, set, again;
        WriteFile(src / "DATA.BIN", Noise(c.size, static_cast<std::uint32_t>(c.size)));
        ScriptedHost host;
        FakeDrives drives;
        // The 1 must be 64 bits wide, as shifting a 32-bit int by 32 is undefined; the result is
        // 4294967296.
        drives.Add(set.path(), DriveType::Fixed, std::int64_t{1} << 32);
        TranslationTable table{MainTableWords()};
        TempFileRecord record;
        EngineContext ctx{host, drives, table, ZARNIK_BIN_DIR, record};
        SplitRequest request;
        request.source = src / "DATA.BIN";
        request.destination = set.path();
        request.portionSize = c.portionSize;
        request.progressBars = false;
        request.threads = c.threads;
        if (c.ioChunk != 0) {
            request.ioChunk = c.ioChunk;
        }
        request.selfRebuilding = c.selfRebuilding;
        request.recovery = c.amount;
        RecoveryCompanion companion(request, ctx);
        ASSERT_EQ(SplitFile(request, ctx, nullptr, &companion), SplitOutcome::Completed);
        // Equal files alone would not show how they were made, so the companion is asked as well.
        EXPECT_TRUE(companion.MadeInOnePass());

        // The same portions, and the recovery files made from them once they are written.
        std::vector<std::string> portions;
        for (const auto& entry : fs::directory_iterator(set.path())) {
            const std::string name = entry.path().filename().string();
            // Recovery files stay behind, so those found in the second folder later can only come
            // from the second writing.
            if (ParsePortionName(name, "DATA.BIN.")) {
                fs::copy_file(entry.path(), again / name);
                portions.push_back(name);
            }
        }
        // Directory order is unspecified, and plain text order would put DATA.BIN.10 before
        // DATA.BIN.2, so the parsed names are compared.
        std::sort(portions.begin(), portions.end(), [](const std::string& a, const std::string& b) {
            return ParsePortionName(a, "DATA.BIN.") < ParsePortionName(b, "DATA.BIN.");
        });
        recovery::RecoveryWriteRequest reread;
        reread.folder = again.path();
        reread.base = "DATA.BIN.";
        reread.names = portions;
        reread.maxFileSize = static_cast<std::uint64_t>(c.portionSize);
        reread.amount = c.amount;
        recovery::RecoveryWriteReport report;
        ASSERT_EQ(recovery::WriteRecoveryFiles(reread, report), recovery::RecoveryWriteResult::Written);
        ASSERT_EQ(NamesIn(set.path()), NamesIn(again.path()));
        // Two empty lists would also be equal, and the loop below would then check nothing.
        ASSERT_FALSE(NamesIn(set.path()).empty());
        for (const std::string& name : NamesIn(set.path())) {
            // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
            EXPECT_TRUE(ReadFile(set / name) == ReadFile(again / name)) << name;
        }
        // Where par2 is not installed this step is skipped and the case rests on the comparison
        // above.
        if (RunShell("command -v par2 >/dev/null").exitCode == 0) {
            const ProcessResult verify =
                RunShell("cd " + ShellQuoted(set.path().string()) + " && par2 verify -q DATA.BIN.par2");
            EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        }
    }
}

// A split that stops while the recovery data is being taken leaves nothing of the set.
TEST(RecoveryOnePass, ACancelWhileThePortionsAreWrittenLeavesNothing) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        TempDir src, set;
        WriteFile(src / "DATA.BIN", Noise(600000, 5));
        ScriptedHost host;
        FakeDrives drives;
        drives.Add(set.path(), DriveType::Fixed, std::int64_t{1} << 32);
        TranslationTable table{MainTableWords()};
        TempFileRecord record;
        EngineContext ctx{host, drives, table, {}, record};
        SplitRequest request;
        request.source = src / "DATA.BIN";
        request.destination = set.path();
        request.portionSize = 60000;
        request.progressBars = false;
        request.threads = threads;
        request.ioChunk = 20000;
        request.recovery = {RecoveryAmount::Kind::Portions, 2};
        // The flag stays set once n has reached 2, so later pumps cannot withdraw the cancel.
        host.onPump = [&host](int n) { host.cancel = host.cancel || n >= 2; };
        RecoveryCompanion companion(request, ctx);
        EXPECT_EQ(SplitFile(request, ctx, nullptr, &companion), SplitOutcome::Cancelled);
        // The source lies in a folder of its own, so anything found here was left by the split.
        EXPECT_TRUE(fs::is_empty(set.path()));
    }
}

}  // namespace
}  // namespace zarnik::test
