#include "core/verify_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/checksum_file.h"
#include "core/sha256.h"
#include "rebuild_fixture.h"

namespace zarnik {
namespace {

using test::Pattern;
using test::ReadFile;
using test::RebuildFixture;
using test::WriteFile;
using test::WriteSet;

namespace fs = std::filesystem;

constexpr std::size_t kSize = 50000;

std::string Header(std::size_t size, bool compressed) {
    return MakeSplitHeader("/data/A.DAT", static_cast<std::int64_t>(size), compressed);
}

// Cases the terminal table does not reach: the length rule of stored sets, the end marker's
// text inside the data, and a stream longer than its header says.
TEST(VerifyEngine, HoldsTheDataToTheHeader) {
    const std::string data = Pattern(kSize);
    std::string withMarker = data;
    withMarker.replace(20000 - kEndMarker.size(), kEndMarker.size(), kEndMarker);
    const struct {
        const char* name;
        std::string header;
        std::string stream;
        VerifyVerdict verdict;
        VerifyFault fault;
        std::int64_t portion;
    } cases[] = {
        {"marker text ends a portion inside the data", Header(kSize, false), withMarker,
         VerifyVerdict::WholeUnchecked, VerifyFault::None, 0},
        {"stored data longer than the header", Header(kSize - 1, false), data, VerifyVerdict::Fault,
         VerifyFault::LengthMismatch, 3},
        {"stored data shorter than the header", Header(kSize + 1, false), data, VerifyVerdict::Fault,
         VerifyFault::LengthMismatch, 3},
        {"compressed, more output than the header", Header(kSize - 1, true), test::Deflate(data),
         VerifyVerdict::Fault, VerifyFault::LengthMismatch, 3},
        {"compressed, less output than the header", Header(kSize + 1, true), test::Deflate(data),
         VerifyVerdict::Fault, VerifyFault::LengthMismatch, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RebuildFixture f;
        const std::size_t cut = c.stream.size() / 3;
        WriteSet(f.folder(), "A.DAT.1", "A.DAT.", c.header, c.stream, {20000 - c.header.size(), cut});
        const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
        EXPECT_EQ(report.verdict, c.verdict);
        EXPECT_EQ(report.fault, c.fault);
        EXPECT_EQ(report.faultPortion, c.portion);
        EXPECT_TRUE(f.host.Messages().empty());
        EXPECT_TRUE(f.TempFolderEmpty());
    }
}

// On a removable drive every later portion is asked for, the checksum file is taken from the
// last disk, and Cancel at a prompt stops the verify.
TEST(VerifyEngine, AsksForEveryDiskOnRemovableDrives) {
    RebuildFixture f;
    f.drives.Add(f.folder(), DriveType::Removable, 1 << 20);
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, false), data, {10000, 20000});
    ChecksumList list;
    for (const char* name : {"A.DAT.1", "A.DAT.2", "A.DAT.3"}) {
        list.portions.push_back({Sha256::Of(ReadFile(f.folder() / name)), name});
    }
    list.original = ChecksumEntry{Sha256::Of(data), "A.DAT"};
    ASSERT_TRUE(WriteChecksumFile(f.folder() / "A.DAT.sha256", list));

    f.host.answers = {Answer::Ok, Answer::Ok};
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.2");
    EXPECT_EQ(report.verdict, VerifyVerdict::Whole);
    EXPECT_EQ(report.checksumPath, f.folder() / "A.DAT.sha256");
    ASSERT_EQ(f.host.Messages().size(), 2u);
    EXPECT_EQ(f.host.Messages()[1].text, f.Tr("NextDisk"));
    EXPECT_EQ(f.host.Messages()[1].buttons, Buttons::OkCancel);

    f.host.events.clear();
    f.host.answers = {Answer::Ok, Answer::Cancel};
    report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
    EXPECT_EQ(report.verdict, VerifyVerdict::Cancelled);
    EXPECT_EQ(f.host.Messages().size(), 2u);
}

TEST(VerifyEngine, ReadsOnlyRegularFilesAndStopsOnCancel) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, false), data, {10000, 20000});
    f.host.cancel = true;
    EXPECT_EQ(VerifySet(f.ctx(), f.folder(), "A.DAT.1").verdict, VerifyVerdict::Cancelled);
    f.host.cancel = false;

    // A FIFO under a portion's name would block a plain open; it is refused unread.
    fs::remove(f.folder() / "A.DAT.2");
    ASSERT_EQ(::mkfifo((f.folder() / "A.DAT.2").c_str(), 0600), 0);
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
    EXPECT_EQ(report.fault, VerifyFault::NotRegular);
    EXPECT_EQ(report.faultPortion, 2);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("VerifyNotRegular") + "2");

    fs::remove(f.folder() / "A.DAT.1");
    report = VerifySet(f.ctx(), f.folder(), "A.DAT.3");
    EXPECT_EQ(report.fault, VerifyFault::CannotOpen);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("UnableOpenRead") + f.Tr("VerifyPortionLabel") + "1");
}

TEST(VerifyEngine, DigestsCoverWholePortionsAndTheRebuiltData) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, true), test::Deflate(data), {10000});
    VerifyOptions options;
    options.digests = true;
    const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1", options);
    EXPECT_EQ(report.verdict, VerifyVerdict::Whole);
    ASSERT_EQ(report.portions.size(), 2u);
    EXPECT_EQ(report.portions[0].sha256, Sha256::Of(ReadFile(f.folder() / "A.DAT.1")));
    EXPECT_EQ(report.portions[1].sha256, Sha256::Of(ReadFile(f.folder() / "A.DAT.2")));
    EXPECT_EQ(report.rebuiltSha256, Sha256::Of(data));
    EXPECT_EQ(report.rebuiltBytes, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(f.host.heading, f.Tr("VerifyHeading"));
    EXPECT_EQ(f.host.portionLine, f.Tr("PortionsProcessed") + "2");
}

}  // namespace
}  // namespace zarnik
