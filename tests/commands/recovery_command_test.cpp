// SPDX-License-Identifier: MIT
#include "commands/recovery_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/split_command.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "scripted_host.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// Text that differs from byte to byte, so that every slice of it is its own.
std::string Varied(std::size_t size) {
    std::string text(size, '\0');
    std::uint32_t seed = 7;
    for (char& c : text) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return text;
}

struct RecoveryCommand : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, {}, record};

    void SetUp() override { WriteFile(dir / "REPORT.DOC", Varied(250000)); }
    SplitRequest Request() const {
        SplitRequest request;
        request.source = dir / "REPORT.DOC";
        request.destination = dir.path();
        request.portionSize = 60000;
        request.progressBars = false;
        request.recovery = {recovery::RecoveryAmount::Kind::Portions, 1};
        return request;
    }
    std::string Tr(const char* key) const { return table.Translate(key); }
};

TEST_F(RecoveryCommand, RefusedWhereThePortionsDoNotShareAFolder) {
    fs::create_directories(dir / "floppy");
    drives.Add(dir / "floppy", DriveType::Removable, 1457664);
    for (const bool freeSpace : {true, false}) {
        SCOPED_TRACE(freeSpace ? "free space" : "removable");
        host.events.clear();
        SplitRequest request = Request();
        if (freeSpace) {
            request.portionSize = kFreeSpacePortion;
        } else {
            request.destination = dir / "floppy";
        }
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Refused);
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].text, Tr("RecoveryNeedsOneFolder"));
        EXPECT_EQ(host.Messages()[0].cue, Cue::Destination);
        EXPECT_FALSE(fs::exists(request.destination / "REPORT.DOC.1"));
    }
}

// The split ends with its own message; the recovery files follow it without one.
TEST_F(RecoveryCommand, ACompletedSplitGetsItsRecoveryFiles) {
    EXPECT_EQ(RunSplitCommand(Request(), ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitOK"));
    EXPECT_TRUE(fs::exists(dir / "REPORT.DOC.par2"));
    const SetRecoveryStatus status = CheckSetRecovery(ctx, dir.path(), "REPORT.DOC.2");
    EXPECT_TRUE(status.Usable());
    EXPECT_FALSE(status.NeedsRepair());
    EXPECT_EQ(status.portionsCovered, 1u);
    EXPECT_EQ(status.set.files.size(), 5u);
}

TEST_F(RecoveryCommand, CancelDuringTheRecoveryFilesLeavesNone) {
    SplitRequest plain = Request();
    plain.recovery = {};
    ASSERT_EQ(RunSplitCommand(plain, ctx), CommandOutcome::Done);
    host.events.clear();
    host.onPump = [this](int) { host.cancel = true; };
    EXPECT_EQ(WriteSplitRecovery(Request(), SplitReport{true, 5, {}, dir.path()}, ctx),
              CommandOutcome::Cancelled);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("Cancelled"));
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "REPORT.DOC" || name.find_first_not_of("0123456789", 11) == std::string::npos)
            << name;
    }
}

TEST_F(RecoveryCommand, RepairShowsWhatItRestored) {
    ASSERT_EQ(RunSplitCommand(Request(), ctx), CommandOutcome::Done);
    const std::string third = ReadFile(dir / "REPORT.DOC.3");
    fs::remove(dir / "REPORT.DOC.3");
    host.events.clear();
    RepairCommandRequest request{dir.path(), "REPORT.DOC.par2", false};
    EXPECT_EQ(RunRepairCommand(request, ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("RepairDone") + "REPORT.DOC.3");
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.3"), third);
    host.events.clear();
    EXPECT_EQ(RunRepairCommand(request, ctx), CommandOutcome::Done);
    EXPECT_EQ(host.Messages().at(0).text, Tr("RepairNothingToDo"));
}

TEST_F(RecoveryCommand, TheBaseOfAnyFileOfTheSet) {
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.3"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.exe"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.par2"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.vol03+04.par2"), "REPORT.DOC.");
}

}  // namespace
}  // namespace zarnik::test
