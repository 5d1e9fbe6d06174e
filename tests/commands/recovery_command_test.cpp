// SPDX-License-Identifier: MIT
#include "commands/recovery_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
        // Unsigned arithmetic wraps modulo 2^32 and the start value is fixed, so the text is the
        // same on every run. The first step gives 7 * 1664525 + 1013904223 = 1025555898, whose top
        // byte is 61.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: the
        // lowest eight have a period of at most 256, which would make distant slices equal.
        c = static_cast<char>(seed >> 24);
    }
    return text;
}

// A fresh folder holding one source file, and a split of it that asks for recovery files. Source
// and destination are the same folder, so the source stands beside whatever the commands write or
// remove.
struct RecoveryCommand : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    // Must stay below the members it is built from, since members are initialized in the order of
    // their declaration.
    EngineContext ctx{host, drives, table, {}, record};

    void SetUp() override { WriteFile(dir / "REPORT.DOC", Varied(250000)); }
    // The base request that tests adjust. Those that act while the recovery files are being made
    // turn the progress bars on and watch the heading.
    SplitRequest Request() const {
        SplitRequest request;
        request.source = dir / "REPORT.DOC";
        request.destination = dir.path();
        request.portionSize = 60000;
        request.progressBars = false;
        // One portion's worth of recovery data, enough to restore a single lost portion, as the
        // repair test does.
        request.recovery = {recovery::RecoveryAmount::Kind::Portions, 1};
        return request;
    }
    std::string Tr(const char* key) const { return table.Translate(key); }
};

// A split with recovery data has one progress: from the first portion to the last recovery
// file the first bar only moves on, and ends full.
TEST_F(RecoveryCommand, TheProgressRunsOnceOverEveryPhase) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() != "REPORT.DOC") {
                fs::remove(entry.path());
            }
        }
        host.firstBarFractions.clear();
        SplitRequest request = Request();
        request.compressed = compressed;
        request.recovery = {recovery::RecoveryAmount::Kind::Percent, 30};
        ASSERT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
        const std::vector<double>& seen = host.firstBarFractions;
        ASSERT_GT(seen.size(), 3u);
        for (std::size_t i = 1; i < seen.size(); ++i) {
            EXPECT_GE(seen[i] + 1e-9, seen[i - 1]) << "step " << i;
        }
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    }
}

// The split ends with its own message; the recovery files follow it without one.
TEST_F(RecoveryCommand, ACompletedSplitGetsItsRecoveryFiles) {
    EXPECT_EQ(RunSplitCommand(Request(), ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitOK") + ".  " + Tr("RecoverySurvivesOne"));
    // The bars end full, whatever units the recovery files' progress counted in.
    for (const int bar : {0, 1}) {
        EXPECT_EQ(host.barMax[bar], 100);
        EXPECT_EQ(host.barPos[bar], 100);
    }
    EXPECT_TRUE(fs::exists(dir / "REPORT.DOC.par2"));
    const SetRecoveryStatus status = CheckSetRecovery(ctx, dir.path(), "REPORT.DOC.2");
    EXPECT_TRUE(status.Usable());
    EXPECT_FALSE(status.NeedsRepair());
    EXPECT_EQ(status.portionsCovered, 1u);
    EXPECT_EQ(status.set.files.size(), 5u);
}

// Only REPORT.DOC and the files listed are in the folder.
void ExpectOnly(const fs::path& folder, std::vector<std::string> names) {
    // The source is added here, so callers list just what should stand beside it; an empty list
    // means the source alone.
    names.push_back("REPORT.DOC");
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no specified order, so both lists are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

// Success is announced only once the recovery files are named too.
TEST_F(RecoveryCommand, RecoveryFilesAreWrittenBeforeSuccess) {
    SplitRequest request = Request();
    request.progressBars = true;
    bool recoveryBeforeSuccess = false;
    host.onPump = [&](int) {
        if (host.heading == Tr("RecoveryHeading")) {
            recoveryBeforeSuccess = host.Messages().empty() && !fs::exists(dir / "REPORT.DOC.par2");
        }
    };
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Done);
    EXPECT_TRUE(recoveryBeforeSuccess);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_TRUE(host.Messages()[0].text.starts_with(Tr("SplitOK"))) << host.Messages()[0].text;
}

TEST_F(RecoveryCommand, CancelDuringTheRecoveryFilesLeavesNothing) {
    SplitRequest request = Request();
    request.progressBars = true;
    // Once set, the cancel stays set even if the heading changes afterwards.
    host.onPump = [this](int) { host.cancel = host.cancel || host.heading == Tr("RecoveryHeading"); };
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Cancelled);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("Cancelled"));
    ExpectOnly(dir.path(), {});
}

// A recovery file saved under the set's name while the split ran stays; the split's files go.
TEST_F(RecoveryCommand, ARecoveryNameTakenMeanwhileUndoesTheSplit) {
    SplitRequest request = Request();
    request.progressBars = true;
    host.onPump = [&](int) {
        // Waiting for the heading leaves the name free when the split begins, and the existence
        // check keeps later pumps from writing the file again.
        if (host.heading == Tr("RecoveryHeading") && !fs::exists(dir / "REPORT.DOC.par2")) {
            WriteFile(dir / "REPORT.DOC.par2", "saved meanwhile");
        }
    };
    EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("SplitNameTaken") + (dir / "REPORT.DOC.par2").string());
    // The portions already written are gone, while the file that took the name is kept.
    ExpectOnly(dir.path(), {"REPORT.DOC.par2"});
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.par2"), "saved meanwhile");
}

// An older set's recovery files are members of it: asked about with its portions in the one
// question, replaced or removed with them only once the person agreed, and those of another
// base are never touched.
TEST_F(RecoveryCommand, AnOlderSetsRecoveryFilesGoWithIt) {
    struct Case {
        const char* name;
        FileExistsAnswer answer;
        bool recovery;
        CommandOutcome outcome;
    };
    const Case cases[] = {
        {"cancelled", FileExistsAnswer::Cancel, false, CommandOutcome::Cancelled},
        {"replaced without recovery", FileExistsAnswer::Overwrite, false, CommandOutcome::Done},
        {"replaced with recovery", FileExistsAnswer::Overwrite, true, CommandOutcome::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one folder, so whatever the previous row left is cleared down to the
        // source.
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename() != "REPORT.DOC") {
                fs::remove(entry.path());
            }
        }
        SplitRequest older = Request();
        // Two portions' worth here against one in the new split gives the volumes different names,
        // which the comparison of the file lists below relies on.
        older.recovery = {recovery::RecoveryAmount::Kind::Portions, 2};
        ASSERT_EQ(RunSplitCommand(older, ctx), CommandOutcome::Done);
        const std::vector<fs::path> olderFiles = recovery::FindRecoveryFiles(dir.path(), "REPORT.DOC.");
        ASSERT_GE(olderFiles.size(), 2u);
        // Recovery files of other sets whose names only look alike.
        WriteFile(dir / "REPORT.DOC.1.par2", "another set");
        WriteFile(dir / "REPORT.DOCX.par2", "another set");
        WriteFile(dir / "REPORT.DOC.volume.par2", "no volume of the set");
        // Kept because equal file names alone would not show that a cancelled split left the
        // contents untouched.
        const std::string olderIndex = ReadFile(dir / "REPORT.DOC.par2");

        // Drops what the older split recorded, so that the question count and the first event
        // belong to the second split.
        host.events.clear();
        host.fileExistsAnswers = {c.answer};
        SplitRequest request = Request();
        if (!c.recovery) {
            request.recovery = {};
        }
        EXPECT_EQ(RunSplitCommand(request, ctx), c.outcome);
        int questions = 0;
        for (const auto& event : host.events) {
            questions += event.kind == ScriptedHost::Kind::FileExists ? 1 : 0;
        }
        EXPECT_EQ(questions, 1);
        // The question is the first event and names the first portion; the recovery files get no
        // question of their own.
        EXPECT_EQ(host.events.front().text, (dir / "REPORT.DOC.1").string());
        const std::vector<fs::path> now = recovery::FindRecoveryFiles(dir.path(), "REPORT.DOC.");
        if (c.outcome == CommandOutcome::Cancelled) {
            EXPECT_EQ(now, olderFiles);
            EXPECT_EQ(ReadFile(dir / "REPORT.DOC.par2"), olderIndex);
        } else if (!c.recovery) {
            // Without new recovery files the old ones must go too, as they describe portions that
            // have been replaced.
            EXPECT_TRUE(now.empty());
        } else {
            ASSERT_FALSE(now.empty());
            EXPECT_NE(now, olderFiles);  // one portion's worth: other volume names
            const SetRecoveryStatus status = CheckSetRecovery(ctx, dir.path(), "REPORT.DOC.1");
            EXPECT_TRUE(status.Usable());
            EXPECT_FALSE(status.NeedsRepair());
            EXPECT_EQ(status.portionsCovered, 1u);
        }
        for (const char* other : {"REPORT.DOC.1.par2", "REPORT.DOCX.par2", "REPORT.DOC.volume.par2"}) {
            EXPECT_TRUE(fs::exists(dir / other)) << other;
        }
    }
}

TEST_F(RecoveryCommand, RepairShowsWhatItRestored) {
    ASSERT_EQ(RunSplitCommand(Request(), ctx), CommandOutcome::Done);
    // Read before the removal, to prove that the repair restores the same bytes and not just a
    // file of that name.
    const std::string third = ReadFile(dir / "REPORT.DOC.3");
    fs::remove(dir / "REPORT.DOC.3");
    host.events.clear();
    RepairCommandRequest request{dir.path(), "REPORT.DOC.par2", false};
    EXPECT_EQ(RunRepairCommand(request, ctx), CommandOutcome::Done);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, Tr("RepairDone") + "REPORT.DOC.3");
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.3"), third);
    // The same request again: with the portion back in place, the second run succeeds and reports
    // that there is nothing to repair.
    host.events.clear();
    EXPECT_EQ(RunRepairCommand(request, ctx), CommandOutcome::Done);
    EXPECT_EQ(host.Messages().at(0).text, Tr("RepairNothingToDo"));
}

// A repair that cannot give a restored portion its name says which file and why, and what it
// had restored by then: nothing when the first name fails, the portions named before a later
// one. The name is taken meanwhile, once the set has been checked, by a file of the user's.
TEST_F(RecoveryCommand, AFailedRepairSaysWhatItRestoredAndWhy) {
    SplitRequest split = Request();
    split.recovery = {recovery::RecoveryAmount::Kind::Portions, 2};
    ASSERT_EQ(RunSplitCommand(split, ctx), CommandOutcome::Done);
    const std::string second = ReadFile(dir / "REPORT.DOC.2");
    const std::string fourth = ReadFile(dir / "REPORT.DOC.4");
    fs::remove(dir / "REPORT.DOC.2");
    fs::remove(dir / "REPORT.DOC.4");
    // The order in which the repair names its files: that of the recovery files' description.
    const SetRecoveryStatus status = CheckSetRecovery(ctx, dir.path(), "REPORT.DOC.1");
    std::vector<std::string> order;
    for (const recovery::ProtectedFile& file : status.set.files) {
        if (file.name == "REPORT.DOC.2" || file.name == "REPORT.DOC.4") {
            order.push_back(file.name);
        }
    }
    ASSERT_EQ(order.size(), 2u);
    struct Case {
        const char* name;
        std::string taken;     // the name taken meanwhile
        std::string restored;  // the portion restored before the failure, if any
        std::string message;
    };
    const Case cases[] = {
        {"the first name is taken", order[0], "", Tr("RepairFailed")},
        {"a later name is taken", order[1], order[0],
         Tr("RepairFailedPart1") + order[0] + Tr("RepairFailedPart2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "REPORT.DOC.2");
        fs::remove(dir / "REPORT.DOC.4");
        host.events.clear();
        host.barMax[0] = 0;
        // The check sets the bar's range first; the repair's own work comes with another.
        std::int64_t checkRange = 0;
        host.onPump = [&](int) {
            if (checkRange == 0) {
                checkRange = host.barMax[0];
            } else if (host.barMax[0] != checkRange && !fs::exists(dir / c.taken)) {
                WriteFile(dir / c.taken, "saved meanwhile");
            }
        };
        RepairCommandRequest request{dir.path(), "REPORT.DOC.1", true};
        EXPECT_EQ(RunRepairCommand(request, ctx), CommandOutcome::Failed);
        host.onPump = nullptr;
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].text, c.message);
        EXPECT_EQ(host.Messages()[0].causeFile, dir / c.taken);
        EXPECT_EQ(host.Messages()[0].causeError, EEXIST);
        EXPECT_EQ(ReadFile(dir / c.taken), "saved meanwhile");
        for (const auto& [name, bytes] :
             {std::pair{"REPORT.DOC.2", &second}, std::pair{"REPORT.DOC.4", &fourth}}) {
            if (name == c.restored) {
                EXPECT_TRUE(ReadFile(dir / name) == *bytes) << name;
            } else if (name != c.taken) {
                EXPECT_FALSE(fs::exists(dir / name)) << name;
            }
        }
    }
}

// The base keeps its final dot, which is what sets REPORT.DOC apart from a name such as
// REPORT.DOCX. A volume name loses two parts, "vol03+04" and "par2", where the others lose one.
TEST_F(RecoveryCommand, TheBaseOfAnyFileOfTheSet) {
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.3"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.exe"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.par2"), "REPORT.DOC.");
    EXPECT_EQ(RecoveryBaseOf("REPORT.DOC.vol03+04.par2"), "REPORT.DOC.");
}

}  // namespace
}  // namespace zarnik::test
