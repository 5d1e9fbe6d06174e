// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "split_test_fixture.h"

namespace zarnik::test {
namespace {

using Kind = ScriptedHost::Kind;

// A 3,000,000-byte source in 1,457,664-byte portions: three portions.
class Spanning : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        m_data = NoiseBytes(3000000);
        m_source = MakeSource("REPORT.DOC", m_data);
    }
    SplitRequest ThreePortions() const { return Request(m_source, 1457664); }
    std::filesystem::path Portion(int n) const { return Dest() / ("REPORT.DOC." + std::to_string(n)); }
    // The kinds and texts of the events, compactly: "box:NextDisk", "exists:REPORT.DOC.2", ...
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const auto& e : host.events) {
            switch (e.kind) {
                case Kind::Box:
                    out.push_back("box:" + e.text);
                    break;
                case Kind::Dialog:
                    out.push_back("dialog:" + e.text);
                    break;
                case Kind::FileExists:
                    out.push_back("exists:" + std::filesystem::path(e.text).filename().string());
                    break;
                case Kind::EraseDisk:
                    out.push_back("erase:" + e.text);
                    break;
            }
        }
        return out;
    }
    std::string T(const char* key) const { return table.Translate(key); }

    std::string m_data;
    std::filesystem::path m_source;
};

// The first disk's clashes are settled before anything is written; every later disk may
// hold other files, so each is asked about as it comes (here all disks are one folder).
TEST_F(Spanning, FloppyAsksForEveryLaterDiskBeforeTheClashAndTheSpace) {
    auto& floppy = drives.Add(Dest(), DriveType::Removable, 1457664);
    // Enough room for the first portion; the second disk reads full twice.
    int queries = 0;
    floppy.freeOverride = [&] { return (++queries == 2 || queries == 3) ? 0 : 1457664; };
    WriteFile(Portion(2), "old");
    WriteFile(Portion(3), "old");
    host.answers = {Answer::Ok, Answer::Ok};  // both next-disk prompts
    host.fileExistsAnswers = {FileExistsAnswer::Overwrite, FileExistsAnswer::Overwrite,
                              FileExistsAnswer::Overwrite};
    host.eraseAnswers = {EraseAnswer::Erase, EraseAnswer::Cancel, EraseAnswer::Continue};
    SplitReport report;
    ASSERT_EQ(SplitFile(ThreePortions(), ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    const std::vector<std::string> expected = {
        "exists:REPORT.DOC.2",  // the first disk, before anything is written
        "box:" + T("NextDisk"),
        "exists:REPORT.DOC.2",
        "erase:" + T("InsufficientSpace"),
        "erase:" + T("WarningErase"),  // answered Cancel: nothing erased, asked again
        "erase:" + T("InsufficientSpace"),
        "box:" + T("NextDisk"),
        "exists:REPORT.DOC.3",
        "box:" + T("SplitOK"),
    };
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(floppy.erases, 0);
    EXPECT_TRUE(host.events[3].continueVisible && host.events[3].eraseOffered);
    EXPECT_FALSE(host.events[4].continueVisible);
    EXPECT_EQ(host.events[1].buttons, Buttons::OkCancel);
    EXPECT_EQ(host.events[1].caption, kAppTitle);
}

TEST_F(Spanning, AllStopsAskingAndEraseDiskWipesTheRemovableDisk) {
    auto& floppy = drives.Add(Dest(), DriveType::Removable, 1 << 30);
    WriteFile(Portion(1), "old");
    WriteFile(Portion(2), "old");
    WriteFile(Portion(3), "old");
    host.answers = {Answer::Ok, Answer::Ok};
    host.fileExistsAnswers = {FileExistsAnswer::All};
    SplitReport report;
    ASSERT_EQ(SplitFile(ThreePortions(), ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    const std::vector<std::string> expected = {"exists:REPORT.DOC.1", "box:" + T("NextDisk"),
                                               "box:" + T("NextDisk"), "box:" + T("SplitOK")};
    EXPECT_EQ(Trace(), expected);

    // A disk too full: Erase Disk twice erases it, then the space suffices.
    host.events.clear();
    int queries = 0;
    floppy.freeOverride = [&] { return floppy.erases > 0 || ++queries == 1 ? 1457664 : 10; };
    host.answers = {Answer::Ok, Answer::Ok};
    host.fileExistsAnswers = {FileExistsAnswer::All};
    host.eraseAnswers = {EraseAnswer::Erase, EraseAnswer::Erase};
    ASSERT_EQ(SplitFile(ThreePortions(), ctx, &report), SplitOutcome::Completed);
    EXPECT_EQ(floppy.erases, 1);
}

TEST_F(Spanning, FixedDiskNeverPromptsAndNeverOffersTheErase) {
    auto& disk = drives.Add(Dest(), DriveType::Fixed, 1 << 30);
    int queries = 0;
    disk.freeOverride = [&] { return ++queries == 1 ? 5 : 1457664; };
    host.eraseAnswers = {EraseAnswer::Erase, EraseAnswer::Continue};
    SplitReport report;
    // An Erase answer on a fixed disk cancels: it was never offered.
    ASSERT_EQ(SplitFile(ThreePortions(), ctx, &report), SplitOutcome::Cancelled);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_FALSE(host.events[0].eraseOffered);
    // Nor does its text speak of erasing.
    EXPECT_EQ(host.events[0].text, T("InsufficientSpaceNoErase"));
    EXPECT_EQ(disk.erases, 0);
    EXPECT_FALSE(report.completed);
    EXPECT_FALSE(std::filesystem::exists(Portion(1)));
}

// "Operation Cancelled" is the split command's to say, once.
TEST_F(Spanning, CancelAtAnyLaterPromptKeepsEarlierPortionsAndEndsCancelled) {
    enum class Where { NextDisk, Clash, Space };
    for (const Where where : {Where::NextDisk, Where::Clash, Where::Space}) {
        host.events.clear();
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directories(Dest());
        drives = FakeDrives();
        auto& floppy = drives.Add(Dest(), DriveType::Removable, 1 << 30);
        int queries = 0;
        if (where == Where::Space) {
            floppy.freeOverride = [&] { return ++queries == 1 ? 1 << 30 : 0; };
        }
        if (where == Where::Clash) {
            // Replacing it is agreed before the first disk; the second disk's own question is
            // then answered Cancel.
            WriteFile(Portion(2), "old");
            host.fileExistsAnswers = {FileExistsAnswer::Overwrite};
        }
        host.answers = {where == Where::NextDisk ? Answer::Cancel : Answer::Ok};
        SplitReport report;
        ASSERT_EQ(SplitFile(ThreePortions(), ctx, &report), SplitOutcome::Cancelled);
        EXPECT_FALSE(report.completed);
        EXPECT_EQ(ReadFile(Portion(1)).size(), 1457664u);
        if (where == Where::Clash) {
            EXPECT_EQ(ReadFile(Portion(2)), "old");
        } else {
            EXPECT_FALSE(std::filesystem::exists(Portion(2)));
        }
        for (const auto& m : host.Messages()) {
            EXPECT_NE(m.text, T("Cancelled"));
        }
        EXPECT_TRUE(TmpEmpty());
    }
}

TEST_F(Spanning, FreeSpaceModeMeasuresEachRoomAfterItsFileIsCreated) {
    const std::string data = NoiseBytes(250000);
    const auto source = MakeSource("FREE.BIN", data);
    auto& disk = drives.Add(Dest(), DriveType::Fixed, 1 << 30);
    // Rooms by portion, reported only while that portion's file exists and is still empty.
    const std::map<int, std::int64_t> rooms = {{2, 70000}, {3, 50000}, {4, 50000}};
    disk.freeOverride = [&]() -> std::int64_t {
        for (auto it = rooms.rbegin(); it != rooms.rend(); ++it) {
            const auto p = Dest() / ("FREE.BIN." + std::to_string(it->first));
            std::error_code ec;
            if (std::filesystem::exists(p) && std::filesystem::file_size(p, ec) == 0) {
                return it->second;
            }
        }
        return 100000;
    };
    SplitReport report;
    ASSERT_EQ(SplitFile(Request(source, kFreeSpacePortion), ctx, &report), SplitOutcome::Completed);
    EXPECT_TRUE(report.completed);
    const auto portions = Portions(Dest(), "FREE.BIN.");
    const std::int64_t H = static_cast<std::int64_t>(MakeSplitHeader(source.string(), 250000, false).size());
    EXPECT_EQ(Sizes(portions), (std::vector<std::int64_t>{100000, 70000, 50000, 30000 + H + 19}));
    EXPECT_EQ(DataStream(portions, static_cast<std::size_t>(H)), data);

    // A source that fits in the free space is not split.
    host.events.clear();
    EXPECT_EQ(SplitFile(Request(MakeSource("SMALL.BIN", NoiseBytes(90000)), kFreeSpacePortion), ctx),
              SplitOutcome::SourceTooSmall);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(Spanning, CancelFromTheProgressWindow) {
    drives.Add(Dest(), DriveType::Fixed, 1 << 30);
    struct Case {
        bool compressed;
        int pump;  // the pump at which Cancel is pressed
        std::vector<int> kept;
    };
    // 32 KiB per pump: pump 50 falls in portion 2 (portion 1 holds 44.5 blocks). Pump 0 is
    // the one when the progress window is shown. The compressed writer deflates straight into
    // the portions, so a cancel there always falls while compressing. A cancelled split removes
    // every portion it wrote, not only the one in hand: what is left would list as a set that
    // cannot be rebuilt.
    const std::vector<Case> cases = {{false, 0, {}}, {false, 50, {}}, {true, 2, {}}, {true, 50, {}}};
    for (const Case& c : cases) {
        host.events.clear();
        std::filesystem::remove_all(Dest());
        std::filesystem::create_directories(Dest());
        SplitRequest request = ThreePortions();
        request.compressed = c.compressed;
        request.ioChunk = 32768;
        request.level = CompressionLevel::Fastest;
        request.threads = 1;
        int reached = 0;  // the last portion started when Cancel was pressed
        host.onPump = [&](int n) {
            if (n >= c.pump && !host.cancel) {
                host.cancel = true;
                reached = std::filesystem::exists(Portion(2)) ? 2 : 1;
            }
        };
        host.pumps = 0;
        SplitReport report;
        ASSERT_EQ(SplitFile(request, ctx, &report), SplitOutcome::Cancelled);
        host.onPump = nullptr;
        EXPECT_FALSE(report.completed);
        std::vector<int> kept;
        for (int n = 1; n <= 3; ++n) {
            if (std::filesystem::exists(Portion(n))) {
                kept.push_back(n);
            }
        }
        EXPECT_EQ(kept, c.kept) << c.compressed << " " << c.pump;
        EXPECT_EQ(reached, c.pump == 50 ? 2 : 1) << c.compressed << " " << c.pump;
        EXPECT_TRUE(host.Messages().empty());
        EXPECT_TRUE(TmpEmpty());
        EXPECT_TRUE(tempFile.path.empty());
    }
}

}  // namespace
}  // namespace zarnik::test
