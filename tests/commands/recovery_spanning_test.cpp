// SPDX-License-Identifier: MIT
// Recovery files of a split onto removable disks, or into the free space of each disk: they
// follow the last portion onto its disk and the next ones, asked for as portions are, and are
// made from the source again since the earlier disks are out of the drive.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/rebuild_command.h"
#include "commands/recovery_command.h"
#include "commands/recovery_companion.h"
#include "commands/split_command.h"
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

std::int64_t BytesIn(const fs::path& folder) {
    std::int64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        total += static_cast<std::int64_t>(entry.file_size());
    }
    return total;
}

bool IsRecoveryFile(const std::string& name) {
    return name.ends_with(".par2");
}

// A drive whose disks are swapped at every "insert the next disk": what the disk in the drive
// holds goes to a shelf of its own.
struct SpanningSplit : ::testing::Test {
    TempDir dir;
    ScriptedHost host;
    FakeDrives drives;
    TranslationTable table{MainTableWords()};
    TempFileRecord record;
    EngineContext ctx{host, drives, table, ZARNIK_BIN_DIR, record};
    std::vector<fs::path> disks;  // the disks taken out, in order

    fs::path Drive() const { return dir / "floppy"; }
    void SetUp() override {
        fs::create_directories(Drive());
        host.onMessage = [this](const ScriptedHost::Event& event) {
            if (event.text == table.Translate("NextDisk")) {
                TakeOutDisk();
            }
        };
    }
    void TakeOutDisk() {
        const fs::path shelf = dir / ("disk" + std::to_string(disks.size() + 1));
        fs::rename(Drive(), shelf);
        fs::create_directories(Drive());
        disks.push_back(shelf);
    }
    SplitRequest Request(std::int64_t portionSize) const {
        SplitRequest request;
        request.source = dir / "DATA.BIN";
        request.destination = Drive();
        request.portionSize = portionSize;
        request.progressBars = false;
        request.recovery = {RecoveryAmount::Kind::Portions, 2};
        return request;
    }
    // An empty drive and no disk taken out, for the next case of a table.
    void Fresh() {
        fs::remove_all(dir.path());
        fs::create_directories(Drive());
        disks.clear();
        host.events.clear();
    }
    CommandOutcome Repair(const fs::path& folder, const std::string& entry) {
        RepairCommandRequest repair;
        repair.folder = folder;
        repair.entry = entry;
        repair.progressBars = false;
        return RunRepairCommand(repair, ctx);
    }
    // Every disk's files in one folder, as a person copying the disks back would have them.
    fs::path Gathered() {
        const fs::path all = dir / "all";
        fs::create_directories(all);
        for (const fs::path& disk : disks) {
            for (const auto& entry : fs::directory_iterator(disk)) {
                fs::copy_file(entry.path(), all / entry.path().filename());
            }
        }
        return all;
    }
};

struct SpanningCase {
    const char* name;
    std::int64_t portionSize;  // kFreeSpacePortion: each disk's free space
    bool compressed;
    bool selfRebuilding;
    int threads;
};

const SpanningCase kSpanningCases[] = {
    {"floppies of a fixed portion size, plain", 60000, false, false, 1},
    {"each disk's free space, plain, self-rebuilding", kFreeSpacePortion, false, true, 1},
    {"each disk's free space, compressed on two threads", kFreeSpacePortion, true, false, 2},
    {"floppies of a fixed portion size, compressed on one thread", 60000, true, false, 1},
};

TEST_F(SpanningSplit, RecoveryFilesFollowTheLastPortionOntoTheNextDisks) {
    for (const SpanningCase& c : kSpanningCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const std::int64_t capacity = 60000;
        drives.Add(Drive(), DriveType::Removable, capacity);
        const std::string original = Noise(300000, 3);
        WriteFile(dir / "DATA.BIN", original);
        SplitRequest request = Request(c.portionSize);
        request.compressed = c.compressed;
        request.selfRebuilding = c.selfRebuilding;
        request.threads = c.threads;
        host.answers.assign(40, Answer::Ok);
        RecoveryCompanion companion(request, ctx);
        ASSERT_EQ(SplitFile(request, ctx, nullptr, &companion), SplitOutcome::Completed)
            << host.Messages().back().text;
        // Plain portions of a fixed size are taken as they are written; the others are made
        // from the source again.
        EXPECT_EQ(companion.MadeInOnePass(), c.portionSize != kFreeSpacePortion && !c.compressed);
        TakeOutDisk();

        // Every disk within its capacity; the portions first, then the recovery files from the
        // last portion's disk on, the index file beside the last portion.
        std::size_t lastPortionDisk = 0;
        std::size_t recoveryFiles = 0;
        for (std::size_t d = 0; d < disks.size(); ++d) {
            EXPECT_LE(BytesIn(disks[d]), capacity) << d;
            for (const auto& entry : fs::directory_iterator(disks[d])) {
                const std::string name = entry.path().filename().string();
                if (IsRecoveryFile(name)) {
                    ++recoveryFiles;
                    EXPECT_GE(d, lastPortionDisk) << name;
                } else if (name != "DATA.BIN.sha256") {
                    lastPortionDisk = std::max(lastPortionDisk, d);
                }
            }
        }
        EXPECT_TRUE(fs::exists(disks[lastPortionDisk] / "DATA.BIN.par2"));
        EXPECT_GE(recoveryFiles, 2u);
        EXPECT_GT(disks.size(), lastPortionDisk + 1) << "the volumes need a disk of their own";

        // The recovery files describe the portions as written: par2 agrees, and two lost
        // portions come back.
        const fs::path all = Gathered();
        if (RunShell("command -v par2 >/dev/null").exitCode == 0) {
            const ProcessResult verify =
                RunShell("cd " + ShellQuoted(all.string()) + " && par2 verify -q DATA.BIN.par2");
            EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        }
        const std::string first = PortionFileName("DATA.BIN.", 1, c.selfRebuilding);
        const std::string firstBytes = ReadFile(all / first);
        const std::string second = ReadFile(all / "DATA.BIN.2");
        fs::remove(all / first);
        fs::remove(all / "DATA.BIN.2");
        EXPECT_EQ(Repair(all, "DATA.BIN.3"), CommandOutcome::Done);
        EXPECT_TRUE(ReadFile(all / first) == firstBytes);
        EXPECT_TRUE(ReadFile(all / "DATA.BIN.2") == second);
    }
}

// On a fixed disk each portion takes the free space, and the person makes room for the next by
// moving the portions away: the split still completes (the first portion's header is not
// looked for where it was), and the recovery files are made from the source.
TEST_F(SpanningSplit, FreeSpaceOnAFixedDiskWhereThePersonMakesRoom) {
    drives.Add(Drive(), DriveType::Fixed, 70000);
    const std::string original = Noise(200000, 6);
    WriteFile(dir / "DATA.BIN", original);
    host.onMessage = [this](const ScriptedHost::Event& event) {
        if (event.kind == ScriptedHost::Kind::EraseDisk) {
            EXPECT_EQ(event.text, table.Translate("InsufficientSpaceNoErase"));
            TakeOutDisk();
        }
    };
    host.eraseAnswers.assign(10, EraseAnswer::Continue);
    ASSERT_EQ(RunSplitCommand(Request(kFreeSpacePortion), ctx), CommandOutcome::Done)
        << host.Messages().back().text;
    EXPECT_TRUE(host.Messages().back().text.starts_with(table.Translate("SplitOK")))
        << host.Messages().back().text;
    TakeOutDisk();
    const fs::path all = Gathered();
    ASSERT_TRUE(fs::exists(all / "DATA.BIN.par2"));
    fs::remove(all / "DATA.BIN.1");
    EXPECT_EQ(Repair(all, "DATA.BIN.2"), CommandOutcome::Done);
    RebuildRequest rebuild;
    rebuild.folder = all;
    rebuild.entry = "DATA.BIN.1";
    rebuild.outputFile = dir / "rebuilt";
    rebuild.progressBars = false;
    EXPECT_EQ(RebuildSplitFile(rebuild, ctx).outcome, CommandOutcome::Done);
    EXPECT_TRUE(ReadFile(dir / "rebuilt") == original);
}

// A source changed once its portions were written cannot give their bytes again: no recovery
// file describes other bytes than the portions hold.
TEST_F(SpanningSplit, ASourceChangedMeanwhileStopsTheRecoveryFiles) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain, each disk's free space");
        Fresh();
        drives.Add(Drive(), DriveType::Removable, 60000);
        WriteFile(dir / "DATA.BIN", Noise(200000, 4));
        SplitRequest request = Request(compressed ? 60000 : kFreeSpacePortion);
        request.compressed = compressed;
        int prompts = 0;
        host.onMessage = [&](const ScriptedHost::Event& event) {
            if (event.text != table.Translate("NextDisk")) {
                return;
            }
            TakeOutDisk();
            if (++prompts == 3) {
                // Before the last portion: the same size, another byte, the time put back.
                struct stat before {};
                ::stat((dir / "DATA.BIN").c_str(), &before);
                std::string bytes = ReadFile(dir / "DATA.BIN");
                bytes[10] = static_cast<char>(bytes[10] ^ 1);
                WriteFile(dir / "DATA.BIN", bytes);
                const timespec times[2] = {before.st_atim, before.st_mtim};
                ::utimensat(AT_FDCWD, (dir / "DATA.BIN").c_str(), times, 0);
            }
        };
        host.answers.assign(10, Answer::Ok);
        EXPECT_EQ(RunSplitCommand(request, ctx), CommandOutcome::Failed);
        ASSERT_FALSE(host.Messages().empty());
        EXPECT_EQ(host.Messages().back().text, table.Translate("RecoverySourceChanged"));
        // The last disk keeps nothing of the split.
        EXPECT_TRUE(fs::is_empty(Drive()));
    }
}

// Cancel at the prompt for the disk of a recovery file cancels the split; the disk in the
// drive keeps nothing of it.
TEST_F(SpanningSplit, CancelAtTheRecoveryFilesDiskCancels) {
    drives.Add(Drive(), DriveType::Removable, 60000);
    WriteFile(dir / "DATA.BIN", Noise(130000, 5));
    int prompts = 0;
    host.onMessage = [&](const ScriptedHost::Event& event) {
        if (event.text == table.Translate("NextDisk")) {
            ++prompts;
            TakeOutDisk();
        }
    };
    // Three portions on three disks; the fourth prompt is for the recovery volumes.
    host.answers = {Answer::Ok, Answer::Ok, Answer::Cancel};
    EXPECT_EQ(RunSplitCommand(Request(60000), ctx), CommandOutcome::Cancelled);
    EXPECT_EQ(prompts, 3);
    EXPECT_TRUE(fs::is_empty(Drive()));
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_TRUE(fs::exists(disks[2] / "DATA.BIN.3"));
}

}  // namespace
}  // namespace zarnik::test
