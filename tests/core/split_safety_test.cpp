// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/rebuild/rebuild_engine.h"
#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptedHost::Kind;

class SplitSafety : public SplitFixture {
protected:
    std::string T(const char* key) const { return table.Translate(key); }
};

TEST_F(SplitSafety, SourceThatIsNoFileIsRefusedBeforeAnythingIsWritten) {
    const fs::path fifo = dir / "src" / "PIPE";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(SplitFile(Request(fifo, 60000), ctx), SplitOutcome::CannotRead);
    EXPECT_EQ(SplitFile(Request(dir / "src", 60000), ctx), SplitOutcome::CannotRead);
    EXPECT_TRUE(fs::is_empty(Dest()));
}

// The header's fields end with the byte 0x1A, which a folder name here may hold: the stored
// path has it replaced, so that the set reads back and rebuilds.
TEST_F(SplitSafety, SourceUnderAFolderNamedWithTheFieldEndByteRebuilds) {
    const fs::path folder = dir / "src" / "odd\x1Aname";
    fs::create_directories(folder);
    const std::string data = NoiseBytes(150000);
    WriteFile(folder / "REPORT.DOC", data);
    SplitReport report;
    ASSERT_EQ(SplitFile(Request(folder / "REPORT.DOC", 60000), ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);

    auto job = OpenSplitFile(ctx, Dest(), "REPORT.DOC.1");
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->header.storedPath, (dir / "src" / "odd_name" / "REPORT.DOC").string());
    File out;
    ASSERT_TRUE(out.Open(dir / "REBUILT", File::Mode::CreateTruncate));
    EXPECT_EQ(Rebuild(ctx, *job, std::move(out), dir / "REBUILT"), RebuildOutcome::RebuildCompleted);
    EXPECT_TRUE(ReadFile(dir / "REBUILT") == data);
}

TEST_F(SplitSafety, FullDiskInFreeSpaceModeSaysTheDiskIsFull) {
    auto& disk = drives.Add(Dest(), DriveType::Fixed, 1 << 30);
    disk.freeOverride = [] { return std::int64_t{0}; };
    SplitReport report;
    EXPECT_EQ(
        SplitFile(Request(MakeSource("REPORT.DOC", NoiseBytes(100000)), kFreeSpacePortion), ctx, &report),
        SplitOutcome::Stopped);
    EXPECT_FALSE(report.completed);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, T("DiskFull"));
    EXPECT_TRUE(fs::is_empty(Dest()));
}

// Erase Disk is checked again just before it runs, with the program's real erase behind the
// drive: a stick unmounted at the prompt (its folder now on the disk below), or a drive that
// holds the source, is never erased.
TEST_F(SplitSafety, EraseIsRefusedWhenTheDriveIsNoLongerWhatItWas) {
    struct Case {
        const char* name;
        bool unmountedAtPrompt;
        bool sourceOnDrive;
    };
    const Case cases[] = {{"unmounted at the prompt", true, false}, {"source on the drive", false, true}};
    for (const Case& c : cases) {
        fs::remove_all(Dest());
        fs::create_directories(Dest() / "photos");
        WriteFile(Dest() / "photos" / "keep.jpg", "precious");
        host = ScriptedHost();
        FakeDrives stick;
        auto& drive = stick.Add(Dest(), DriveType::Removable, 1 << 30);
        drive.realErase = true;
        int typeQuestions = 0;
        if (c.unmountedAtPrompt) {
            drive.typeOverride = [&] {
                return typeQuestions++ == 0 ? DriveType::Removable : DriveType::Fixed;
            };
        }
        int spaceQuestions = 0;
        drive.freeOverride = [&] { return ++spaceQuestions == 1 ? std::int64_t{1} << 30 : std::int64_t{10}; };
        EngineContext context{host, stick, table, ctx.stubFolder, tempFile};
        const fs::path source =
            c.sourceOnDrive ? Dest() / "photos" / "REPORT.DOC" : dir / "src" / "REPORT.DOC";
        WriteFile(source, NoiseBytes(150000));
        host.answers = {Answer::Ok};  // the next-disk prompt
        host.eraseAnswers = {EraseAnswer::Erase, EraseAnswer::Erase};
        SplitReport report;
        EXPECT_EQ(SplitFile(Request(source, 60000), context, &report), SplitOutcome::Cancelled) << c.name;
        EXPECT_FALSE(report.completed) << c.name;
        EXPECT_EQ(drive.erases, 0) << c.name;
        EXPECT_EQ(ReadFile(Dest() / "photos" / "keep.jpg"), "precious") << c.name;
        EXPECT_TRUE(fs::exists(source)) << c.name;
        int refusals = 0;
        for (const auto& m : host.Messages()) {
            refusals += m.text == T("EraseRefused") ? 1 : 0;
        }
        EXPECT_EQ(refusals, 1) << c.name;
        // Asked again, the question no longer offers (nor speaks of) the erase.
        const auto& last = host.events.back();
        const auto it = std::find_if(host.events.rbegin(), host.events.rend(),
                                     [](const ScriptedHost::Event& e) { return e.kind == Kind::EraseDisk; });
        ASSERT_NE(it, host.events.rend()) << c.name;
        EXPECT_FALSE(it->eraseOffered) << c.name;
        EXPECT_EQ(it->text, T("InsufficientSpaceNoErase")) << c.name;
        // Cancel is the last answer; "Operation Cancelled" is the split command's to say.
        EXPECT_EQ(last.kind, Kind::EraseDisk) << c.name;
    }
}

}  // namespace
}  // namespace zarnik::test
