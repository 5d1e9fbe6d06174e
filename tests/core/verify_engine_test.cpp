// SPDX-License-Identifier: MIT
#include "core/verify/verify_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/format/checksum_file.h"
#include "core/format/sha256.h"
#include "rebuild_fixture.h"

namespace zarnik {
namespace {

using test::Pattern;
using test::ReadFile;
using test::RebuildFixture;
using test::WriteFile;
using test::WriteSet;

namespace fs = std::filesystem;

// The size of the original in the sets below, 50000 bytes. Tests write it one higher or lower into
// a header when they need a length that does not fit the data.
constexpr std::size_t kSize = 50000;

// The header names /data/A.DAT whatever the set's files are called. The report.doc and v sets
// below use it too, so what those tests expect follows from file names, not from the name in the
// header.
std::string Header(std::size_t size, bool compressed) {
    return MakeSplitHeader("/data/A.DAT", static_cast<std::int64_t>(size), compressed);
}

// Cases the terminal table does not reach: the length rule of stored sets, the end marker's
// text inside the data, and a stream longer than its header says.
TEST(VerifyEngine, HoldsTheDataToTheHeader) {
    // The marker's text overwrites the bytes that end at offset 20000 and replaces as many bytes
    // as it brings. The data stays 50000 long and agrees with its header, which leaves the marker
    // text as the one thing that could mislead the verify.
    const std::string data = Pattern(kSize);
    std::string withMarker = data;
    withMarker.replace(20000 - kEndMarker.size(), kEndMarker.size(), kEndMarker);
    const struct {
        const char* name;
        std::string header;
        std::string stream;
        VerifyVerdict verdict;
        VerifyFault fault;
        // The portion the fault is pinned to, 0 where there is none. A wrong total length is
        // expected at portion 3, the last of each set here.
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
        // The middle portion takes a third of the stream, so its size follows the stream, stored
        // or deflated. For 50000 stored bytes it is 16666, and with the first portion's 20000 less
        // the header's size that leaves 13334 bytes plus the header's size for the third.
        const std::size_t cut = c.stream.size() / 3;
        WriteSet(f.folder(), "A.DAT.1", "A.DAT.", c.header, c.stream, {20000 - c.header.size(), cut});
        const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
        EXPECT_EQ(report.verdict, c.verdict);
        EXPECT_EQ(report.fault, c.fault);
        EXPECT_EQ(report.faultPortion, c.portion);
        // The folder is not registered as removable here, so a verify has no disk to ask for.
        // Faults come back in the report and not as messages.
        EXPECT_TRUE(f.host.Messages().empty());
        EXPECT_TRUE(f.TempFolderEmpty());
    }
}

// On a removable drive every later portion is asked for, the checksum file is taken from the
// last disk, and Cancel at a prompt stops the verify.
TEST(VerifyEngine, AsksForEveryDiskOnRemovableDrives) {
    RebuildFixture f;
    // Registering the set's folder as a removable drive is what brings the prompts; the same kind
    // of set in an unregistered folder is verified without any.
    f.drives.Add(f.folder(), DriveType::Removable, 1 << 20);
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, false), data, {10000, 20000});
    ChecksumList list;
    // Each digest is taken from the portion's file as written, while the entry for the original
    // covers the data alone. The two kinds of entry therefore need different inputs.
    for (const char* name : {"A.DAT.1", "A.DAT.2", "A.DAT.3"}) {
        list.portions.push_back({Sha256::Of(ReadFile(f.folder() / name)), name});
    }
    list.original = ChecksumEntry{Sha256::Of(data), "A.DAT"};
    ASSERT_TRUE(WriteChecksumFile(f.folder() / "A.DAT.sha256", list));

    // Three portions need two answers, one for each portion after the first. Starting from A.DAT.2
    // does not change that count.
    f.host.answers = {Answer::Ok, Answer::Ok};
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.2");
    // Whole, not WholeUnchecked, shows that the digests in the checksum file were really compared.
    // A stored set verified without that file gets the weaker verdict.
    EXPECT_EQ(report.verdict, VerifyVerdict::Whole);
    EXPECT_EQ(report.checksumPath, f.folder() / "A.DAT.sha256");
    ASSERT_EQ(f.host.Messages().size(), 2u);
    EXPECT_EQ(f.host.Messages()[1].text, f.Tr("NextDisk"));
    EXPECT_EQ(f.host.Messages()[1].buttons, Buttons::OkCancel);

    // Clearing the events starts the message count again; without it the two prompts of the first
    // run would be added to those of the second.
    f.host.events.clear();
    // The first prompt is accepted and the second refused, so the verify is already under way when
    // it is cancelled. A count of two messages means that nothing more is asked or shown after the
    // refusal.
    f.host.answers = {Answer::Ok, Answer::Cancel};
    report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
    EXPECT_EQ(report.verdict, VerifyVerdict::Cancelled);
    EXPECT_EQ(f.host.Messages().size(), 2u);
}

TEST(VerifyEngine, ReadsOnlyRegularFilesAndStopsOnCancel) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, false), data, {10000, 20000});
    // The set is whole at this point, so Cancelled can come from nothing but the host's flag. The
    // flag is reset afterwards because the same fixture serves the remaining checks.
    f.host.cancel = true;
    EXPECT_EQ(VerifySet(f.ctx(), f.folder(), "A.DAT.1").verdict, VerifyVerdict::Cancelled);
    f.host.cancel = false;

    // A FIFO under a portion's name would block a plain open; it is refused unread.
    fs::remove(f.folder() / "A.DAT.2");
    // Mode 0600 lets the owner read the FIFO, so a refusal is about the kind of file and not about
    // permission. Opening a FIFO for reading normally waits until a writer opens it, and this test
    // has none.
    ASSERT_EQ(::mkfifo((f.folder() / "A.DAT.2").c_str(), 0600), 0);
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
    EXPECT_EQ(report.fault, VerifyFault::NotRegular);
    EXPECT_EQ(report.faultPortion, 2);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("VerifyNotRegular") + "2");

    // Portion 2 is still the FIFO. The missing first portion is nevertheless the fault reported,
    // so it takes precedence over a portion of the wrong kind, even when the verify starts from
    // A.DAT.3.
    fs::remove(f.folder() / "A.DAT.1");
    report = VerifySet(f.ctx(), f.folder(), "A.DAT.3");
    EXPECT_EQ(report.fault, VerifyFault::FirstMissing);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), "Portion 1 (A.DAT.1) is missing.");
}

TEST(VerifyEngine, DigestsCoverWholePortionsAndTheRebuiltData) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    // One cut gives two portions of a deflated stream. Stored and rebuilt bytes differ here, so a
    // digest taken on the wrong side of the decompression would show.
    WriteSet(f.folder(), "A.DAT.1", "A.DAT.", Header(kSize, true), test::Deflate(data), {10000});
    VerifyOptions options;
    options.digests = true;
    const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1", options);
    // No checksum file was written to this folder, yet the verdict is Whole, unlike the stored
    // sets, which are WholeUnchecked without one.
    EXPECT_EQ(report.verdict, VerifyVerdict::Whole);
    ASSERT_EQ(report.portions.size(), 2u);
    // A portion's digest covers its file from the first byte, header included, so it can be
    // compared with a digest of the file itself. The rebuilt digest below covers the inflated data
    // and no header.
    EXPECT_EQ(report.portions[0].sha256, Sha256::Of(ReadFile(f.folder() / "A.DAT.1")));
    EXPECT_EQ(report.portions[1].sha256, Sha256::Of(ReadFile(f.folder() / "A.DAT.2")));
    EXPECT_EQ(report.rebuiltSha256, Sha256::Of(data));
    EXPECT_EQ(report.rebuiltBytes, static_cast<std::int64_t>(kSize));
    EXPECT_EQ(f.host.heading, f.Tr("VerifyHeading"));
    EXPECT_EQ(f.host.portionLine, f.Tr("PortionsProcessed") + "2");
}

// A set of three stored portions of A.DAT and the checksum file a split would write for it.
std::string WriteCheckedSet(const fs::path& folder, const std::string& base = "A.DAT") {
    // The stream is cut after 10000 and after another 20000 bytes, which leaves 20000 for the
    // third portion.
    const std::string data = Pattern(kSize);
    WriteSet(folder, base + ".1", base + ".",
             MakeSplitHeader("/data/" + base, static_cast<std::int64_t>(kSize), false), data, {10000, 20000});
    ChecksumList list;
    for (const std::string n : {"1", "2", "3"}) {
        list.portions.push_back({Sha256::Of(ReadFile(folder / (base + "." + n))), base + "." + n});
    }
    list.original = ChecksumEntry{Sha256::Of(data), base};
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(WriteChecksumFile(folder / (base + ".sha256"), list));
    return data;
}

// A portion of another set is never taken for a missing one, however alike the names: a set's
// members match its first portion's base exactly, letter case included.
TEST(VerifyEngine, TakesNoPortionOfASetInAnotherCase) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    // A different pattern gives the second set other bytes under the same header. Both sets have
    // four portions, so each number missing from one is present in the other.
    const std::string other = Pattern(kSize, 2);
    WriteSet(f.folder(), "report.doc.1", "report.doc.", Header(kSize, false), data, {10000, 10000, 10000});
    WriteSet(f.folder(), "Report.doc.1", "Report.doc.", Header(kSize, false), other, {10000, 10000, 10000});
    // Report.doc.3 is still there with the right number. A match that ignored letter case would
    // close the gap with it and mix the two sets' data.
    fs::remove(f.folder() / "report.doc.3");
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "report.doc.4");
    EXPECT_EQ(report.fault, VerifyFault::Gap);
    EXPECT_EQ(report.missing.shown, std::vector<std::int64_t>{3});
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("VerifyGap") + "3");
    for (const VerifyPortion& portion : report.portions) {
        // Eleven is the length of "report.doc.", the base with its dot.
        EXPECT_EQ(portion.path.filename().string().substr(0, 11), "report.doc.");
    }

    // Without its own first portion, the set is not rebuilt from the other set's.
    fs::remove(f.folder() / "report.doc.1");
    report = VerifySet(f.ctx(), f.folder(), "report.doc.2");
    EXPECT_EQ(report.fault, VerifyFault::FirstMissing);
    EXPECT_EQ(report.faultPortion, 1);
    // No portions are collected at all, although report.doc.2 and report.doc.4 still exist.
    EXPECT_TRUE(report.portions.empty());
}

// A name that claims a far portion number costs nothing: the gap names its first numbers and
// counts the rest, and stray portions are listed the same way.
TEST(VerifyEngine, GapsAndStraysAreCountedNotListed) {
    RebuildFixture f;
    const std::string data = Pattern(kSize);
    WriteSet(f.folder(), "v.1", "v.", Header(kSize, false), data, {20000});
    // Kept so that the end of the test can show that the renames and the verifies left the last
    // portion's bytes alone.
    const std::string last = ReadFile(f.folder() / "v.2");
    fs::rename(f.folder() / "v.2", f.folder() / "v.99999999999");
    VerifyReport report = VerifySet(f.ctx(), f.folder(), "v.1");
    EXPECT_EQ(report.fault, VerifyFault::Gap);
    EXPECT_EQ(report.missing.shown, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Portions 1 and 99999999999 are present, so 2 to 99999999998 are missing: 99999999997
    // numbers. Ten are shown, and the message counts the other 99999999987.
    EXPECT_EQ(report.missing.count, 99999999997);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("VerifyGap") + "2, 3, 4, 5, 6, 7, 8, 9, 10, 11" +
                                                       f.Tr("NumbersMore1") + "99999999987" +
                                                       f.Tr("NumbersMore2"));

    // Portions that are there are passed over, not named missing.
    fs::rename(f.folder() / "v.99999999999", f.folder() / "v.20");
    // The one-byte files are no real portions, but they hold their numbers. With 1, 3, 5 and 20
    // present, the 18 numbers from 2 to 19 lose two, which gives the count of 16 below.
    for (const int n : {3, 5}) {
        WriteFile(f.folder() / ("v." + std::to_string(n)), "x");
    }
    report = VerifySet(f.ctx(), f.folder(), "v.1");
    EXPECT_EQ(report.missing.shown, (std::vector<std::int64_t>{2, 4, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(report.missing.count, 16);

    fs::remove(f.folder() / "v.3");
    fs::remove(f.folder() / "v.5");
    // With its last portion back under number 2 the set is complete again. The files 3 to 14 then
    // lie past its end: twelve strays, of which ten are named and two counted.
    fs::rename(f.folder() / "v.20", f.folder() / "v.2");
    for (int n = 3; n <= 14; ++n) {
        WriteFile(f.folder() / ("v." + std::to_string(n)), "stray");
    }
    report = VerifySet(f.ctx(), f.folder(), "v.1");
    EXPECT_EQ(report.fault, VerifyFault::Stray);
    EXPECT_EQ(report.strays.count, 12);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text), f.Tr("VerifyStray") + "3, 4, 5, 6, 7, 8, 9, 10, 11, 12" +
                                                       f.Tr("NumbersMore1") + "2" + f.Tr("NumbersMore2"));
    EXPECT_EQ(ReadFile(f.folder() / "v.2"), last);
}

// Whatever stands under the set's checksum file name is held against the set: a file that
// cannot be used, or that describes another set, is a fault that names it, never "no
// checksum file"; a checksum file of a set that differs only in letter case is not this set's.
TEST(VerifyEngine, ChecksumFileIsEvidenceNeverDropped) {
    // The inner lambda copies the text, since the string passed in is a temporary that is gone by
    // the time the case runs.
    const auto replace = [](const std::string& text) {
        return [text](const fs::path& sums) {
            fs::remove(sums);
            WriteFile(sums, text);
        };
    };
    // Sixty-four hex digits have the form of a SHA-256 digest, so a line built from them parses.
    // The cases that use it fail on the names or on the comparison, not on the format.
    const std::string hex(64, 'c');
    const struct {
        const char* name;
        // Empty for the case that leaves the checksum file as written; the loop tests it before
        // the call.
        std::function<void(const fs::path& sums)> spoil;
        VerifyVerdict verdict;
        VerifyFault fault;
        std::int64_t portion;
        std::int64_t line;
        const char* checksumName;  // the checksum file the report names
    } cases[] = {
        {"its own", nullptr, VerifyVerdict::Whole, VerifyFault::None, 0, 0, "A.DAT.sha256"},
        {"an unparsable line", [](const fs::path& sums) { WriteFile(sums, ReadFile(sums) + "garbage\n"); },
         VerifyVerdict::Fault, VerifyFault::ChecksumFileDamaged, 0, 5, "A.DAT.sha256"},
        {"a folder",
         [](const fs::path& sums) {
             fs::remove(sums);
             fs::create_directory(sums);
         },
         VerifyVerdict::Fault, VerifyFault::ChecksumFileDamaged, 0, 0, "A.DAT.sha256"},
        {"a link loop",
         [](const fs::path& sums) {
             fs::remove(sums);
             // The link's target is its own file name, resolved in its own folder, so following it
             // never reaches a file. The name is taken all the same, and the case must not pass as
             // having no checksum file.
             fs::create_symlink(sums.filename(), sums);
         },
         VerifyVerdict::Fault, VerifyFault::ChecksumFileDamaged, 0, 0, "A.DAT.sha256"},
        {"a fifo",
         [](const fs::path& sums) {
             fs::remove(sums);
             ASSERT_EQ(::mkfifo(sums.c_str(), 0600), 0);
         },
         VerifyVerdict::Fault, VerifyFault::ChecksumFileDamaged, 0, 0, "A.DAT.sha256"},
        {"another set's names", replace(hex + "  B.DAT.1\n" + hex + "  B.DAT.2\n"), VerifyVerdict::Fault,
         VerifyFault::ChecksumOtherSet, 0, 0, "A.DAT.sha256"},
        {"more portions than the set",
         [&hex](const fs::path& sums) {
             // The three correct entries stay and one for A.DAT.4 is added. The digests of the
             // existing portions would match, so the extra name alone makes this another set's
             // file.
             ChecksumList list;
             ASSERT_EQ(ReadChecksumFile(sums, list), ChecksumFileStatus::Ok);
             list.portions.push_back({hex, "A.DAT.4"});
             ASSERT_TRUE(WriteChecksumFile(sums, list));
         },
         VerifyVerdict::Fault, VerifyFault::ChecksumOtherSet, 0, 0, "A.DAT.sha256"},
        {"stale, same names", replace(hex + "  A.DAT.1\n" + hex + "  A.DAT.2\n" + hex + "  A.DAT.3\n"),
         VerifyVerdict::Fault, VerifyFault::ChecksumMismatch, 1, 0, "A.DAT.sha256"},
        {"only a set in another case has one",
         [](const fs::path& sums) { fs::rename(sums, sums.parent_path() / "a.dat.sha256"); },
         VerifyVerdict::WholeUnchecked, VerifyFault::None, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new fixture and a newly written set, so what one case does to the
        // checksum file cannot reach the next.
        RebuildFixture f;
        WriteCheckedSet(f.folder());
        if (c.spoil) {
            c.spoil(f.folder() / "A.DAT.sha256");
        }
        const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
        EXPECT_EQ(report.verdict, c.verdict);
        EXPECT_EQ(report.fault, c.fault);
        EXPECT_EQ(report.faultPortion, c.portion);
        EXPECT_EQ(report.checksumLine, c.line);
        // A null name stands for an empty path: the report must not name a checksum file that it
        // did not use, such as the one in the other letter case.
        EXPECT_EQ(report.checksumPath, c.checksumName ? f.folder() / c.checksumName : fs::path());
        if (report.verdict == VerifyVerdict::Fault) {
            EXPECT_TRUE(IsChecksumFault(report.fault));
            const std::string text = VerifyMessage(report, f.ctx().text);
            const std::string named = f.Tr("ChecksumFileLabel") + (f.folder() / "A.DAT.sha256").string();
            EXPECT_NE(text.find(named), std::string::npos) << text;
        }
        EXPECT_TRUE(f.host.Messages().empty());
    }
}

// The checksum file of a set with fewer portions: the set's extra portion has no line.
TEST(VerifyEngine, ChecksumFileOfAShorterSetIsAnotherSets) {
    RebuildFixture f;
    WriteCheckedSet(f.folder());
    ChecksumList list;
    ASSERT_EQ(ReadChecksumFile(f.folder() / "A.DAT.sha256", list), ChecksumFileStatus::Ok);
    // Drops the entry for A.DAT.3 and keeps the one for the original, so the file still describes
    // the right data but one portion fewer than the folder holds.
    list.portions.pop_back();
    ASSERT_TRUE(WriteChecksumFile(f.folder() / "A.DAT.sha256", list));
    const VerifyReport report = VerifySet(f.ctx(), f.folder(), "A.DAT.1");
    EXPECT_EQ(report.fault, VerifyFault::ChecksumOtherSet);
    EXPECT_EQ(VerifyMessage(report, f.ctx().text),
              f.Tr("ChecksumOtherSet") + f.Tr("ChecksumFileLabel") + (f.folder() / "A.DAT.sha256").string());
    VerifyOptions ignore;
    // The same folder with the same unfitting checksum file: when told not to use it, the verify
    // reports no fault from it, and the verdict is WholeUnchecked because no digests were
    // compared.
    ignore.useChecksumFile = false;
    EXPECT_EQ(VerifySet(f.ctx(), f.folder(), "A.DAT.1", ignore).verdict, VerifyVerdict::WholeUnchecked);
}

}  // namespace
}  // namespace zarnik
