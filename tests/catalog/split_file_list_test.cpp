// SPDX-License-Identifier: MIT
#include "catalog/split_file_list.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/format/format.h"
#include "core/recovery/par2_packets.h"
#include "fake_drives.h"
#include "lang/translation_table.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// Stub data files of four different sizes, as the program's folder holds them.
constexpr std::int64_t kStubSizes[4] = {100, 150, 200, 250};

// Builds a folder of candidate files and a separate folder of stubs for each test, lists them
// through ListSplitFiles and checks the rows that come back. The stub folder starts out empty, so
// a test that needs headers found behind a stub must call WriteStubs before List. Expected
// messages come from the same table that the listing is given, which keeps the tests independent
// of the wording.
class SplitFileListTest : public ::testing::Test {
protected:
    void WriteStubs() {
        // Only the length of a stub matters here: the tests put a header right after the same
        // number of 'S' bytes in a .exe file.
        for (std::size_t i = 0; i < 4; ++i) {
            WriteFile(m_stubs / std::string(kStubFileNames[i]), std::string(kStubSizes[i], 'S'));
        }
    }
    std::vector<SplitFileRow> List() { return ListSplitFiles(m_dir.path(), m_stubs.path(), m_text); }
    // The Name column in list order.
    std::vector<std::string> Names(const std::vector<SplitFileRow>& rows) {
        std::vector<std::string> names;
        for (const SplitFileRow& row : rows) {
            names.push_back(row.name);
        }
        return names;
    }

    TempDir m_dir;
    TempDir m_stubs;
    TranslationTable m_text{MainTableWords()};
};

// Kinds of failure differ: a file without a marker is NotZarnikFile, while one that has the marker
// but no complete header, or that cannot be read, is ReadError.
TEST_F(SplitFileListTest, RowsOfEachKindOfCandidate) {
    WriteStubs();
    WriteFile(m_dir / "REPORT.DOC.1", MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, false) + "data");
    // The older format lists exactly like the current one; the stored path may come from
    // either system.
    WriteFile(m_dir / "OLD.TXT.1", std::string("\xEC") + "/home/ann/OLD.TXT\x1A" + "1234567\x1A" + "data");
    WriteFile(m_dir / "NOTES.1", "plain text");
    // This path has a drive but no backslash, so the name is what follows the colon: HIDDEN.BIN.
    WriteFile(m_dir / ".hidden.1", MakeSplitHeader("D:HIDDEN.BIN", 42, true));
    WriteFile(m_dir / "empty.1", "");
    // The size field lacks its closing \x1A, so the header ends too early. The literals are split
    // because a hex escape takes in every hex digit after it: "\xEDC" would be one character.
    WriteFile(m_dir / "cut.1", std::string("\xED") + "C:\\CUT.DOC\x1A" + "123");
    // A first field far longer than any path: not read to its end.
    WriteFile(m_dir / "huge.1", std::string("\xED") + std::string(70000, 'x') + "\x1A" + "1\x1A");
    std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling.1");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // listing that waited on it would hang the test.
    ASSERT_EQ(::mkfifo((m_dir / "pipe.1").c_str(), 0600), 0);
    // The name fits, but a folder gets no row at all, not even a ReadError one.
    std::filesystem::create_directory(m_dir / "FOLDER.1");
    WriteFile(m_dir / "REPORT.DOC.2", "not a candidate");
    WriteFile(m_dir / "other.txt", "not a candidate");

    const std::vector<SplitFileRow> rows = List();
    const std::string readError = m_text.Translate("ReadError");
    const std::string notZarnik = m_text.Translate("NotZarnikFile");
    struct Expected {
        std::string name;
        SplitFileRow::Kind kind;
        std::string originalName;
        std::optional<std::string> originalSize;
    };
    // Rows are expected in byte order of their names: the dot first, then capitals, then small
    // letters. For rows that are not split files, originalName carries the translated message and
    // originalSize is empty.
    const Expected expected[] = {
        {".hidden.1", SplitFileRow::Kind::SplitFile, "HIDDEN.BIN", "42"},
        {"NOTES.1", SplitFileRow::Kind::NotZarnikFile, notZarnik, std::nullopt},
        {"OLD.TXT.1", SplitFileRow::Kind::SplitFile, "OLD.TXT", "1,234,567"},
        {"REPORT.DOC.1", SplitFileRow::Kind::SplitFile, "REPORT.DOC", "100,000"},
        {"cut.1", SplitFileRow::Kind::ReadError, readError, std::nullopt},
        {"dangling.1", SplitFileRow::Kind::ReadError, readError, std::nullopt},
        {"empty.1", SplitFileRow::Kind::NotZarnikFile, notZarnik, std::nullopt},
        {"huge.1", SplitFileRow::Kind::ReadError, readError, std::nullopt},
        {"pipe.1", SplitFileRow::Kind::ReadError, readError, std::nullopt},
    };
    // This must stop the test on a mismatch, since the loop below indexes expected with the
    // positions of rows.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].originalName, expected[i].originalName);
        EXPECT_EQ(rows[i].originalSize, expected[i].originalSize);
        // The header of .hidden.1 was made with true as its last argument, so that flag alone does
        // not mark a ".1" row as self-rebuilding.
        EXPECT_FALSE(rows[i].selfRebuilding);
    }
}

TEST_F(SplitFileListTest, SizeGroupedWithTheActiveLanguagesSeparatorDigitByDigit) {
    WriteFile(m_dir / "REPORT.DOC.1", MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, false));
    // Digits as stored: a leading zero is kept, nothing is converted.
    WriteFile(m_dir / "ODD.1", std::string("\xED") + "ODD\x1A" + "0012345\x1A\x00");
    // Groups are counted from the right: 0012345 has seven digits and gives 0, 012 and 345, where
    // a conversion to a number would give 12,345. ODD.1 sorts before REPORT.DOC.1, so its size
    // comes first in each pair.
    const std::pair<int, std::vector<std::string>> cases[] = {{0, {"0,012,345", "100,000"}},
                                                              {1, {"0.012.345", "100.000"}}};
    for (const auto& [language, sizes] : cases) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const std::vector<SplitFileRow> rows = List();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].originalSize, sizes[0]);
        EXPECT_EQ(rows[1].originalSize, sizes[1]);
        // The raw digits stay free of separators in both languages.
        EXPECT_EQ(rows[0].sizeDigits, "0012345");
    }
}

TEST_F(SplitFileListTest, SelfRebuildingFirstPortionBehindEachStub) {
    WriteStubs();
    const std::string header = MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, true) + "data";
    const char* names[4] = {"A.DOC.exe", "B.DOC.EXE", "C.DOC.Exe", "D.DOC.exe"};
    // File i carries its header at offset kStubSizes[i], so D.DOC.exe has its marker at offset
    // 250. One file per stub shows that each of the four sizes is tried.
    for (std::size_t i = 0; i < 4; ++i) {
        WriteFile(m_dir / names[i], std::string(kStubSizes[i], 'S') + header);
    }
    // At 402 bytes it reaches past the largest stub, so there is data to look at behind each size,
    // but no marker. A ".exe" like this gets no row, unlike a ".1" file without a marker.
    WriteFile(m_dir / "PROGRAM.exe", "MZ" + std::string(400, '\x90'));
    // Only the current format's marker counts behind a stub.
    WriteFile(m_dir / "OLDER.exe", std::string(100, 'S') + "\xEC" + "C:\\X\x1A" + "1\x1A");
    // By name alone Z.1 would come last, so its place at the top proves that the blocks are sorted
    // separately.
    WriteFile(m_dir / "Z.1", MakeSplitHeader("C:\\Z", 1, false));

    const std::vector<SplitFileRow> rows = List();
    // The ".1" block first, then the ".exe" block.
    EXPECT_EQ(Names(rows),
              (std::vector<std::string>{"Z.1", "A.DOC.exe", "B.DOC.EXE", "C.DOC.Exe", "D.DOC.exe"}));
    // Row 0 is Z.1, which is not self-rebuilding, so the loop starts after it.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, SplitFileRow::Kind::SplitFile);
        EXPECT_TRUE(rows[i].selfRebuilding);
        EXPECT_EQ(rows[i].originalName, "REPORT.DOC");
        EXPECT_EQ(rows[i].originalSize, "100,000");
    }
}

TEST_F(SplitFileListTest, WithoutStubFilesOnlyAnExeThatStartsWithTheMarkerIsListed) {
    const std::string header = MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, false);
    WriteFile(m_dir / "PLAIN.exe", header);
    // With no stub file to measure, nothing points to offset 200, and the header there goes
    // unnoticed.
    WriteFile(m_dir / "BEHIND.exe", std::string(200, 'S') + header);
    WriteFile(m_dir / "PROGRAM.exe", "MZ" + std::string(400, '\x90'));
    const std::vector<SplitFileRow> rows = List();
    EXPECT_EQ(Names(rows), std::vector<std::string>{"PLAIN.exe"});
}

TEST_F(SplitFileListTest, StubSizesAreMeasuredAtEveryRefresh) {
    // The header lies at offset 100, the size of the first stub that WriteStubs creates.
    WriteFile(m_dir / "R.exe", std::string(100, 'S') + MakeSplitHeader("C:\\R", 1, false));
    EXPECT_TRUE(List().empty());
    // R.exe itself does not change between the two calls; stub sizes remembered from the first one
    // would keep it out of the second.
    WriteStubs();
    EXPECT_EQ(List().size(), 1u);
}

// An unmarked ".exe" is left out silently, but one whose content cannot be examined must still
// show up.
TEST_F(SplitFileListTest, ExeThatCannotBeOpenedIsAReadErrorRow) {
    std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "GONE.exe");
    const std::vector<SplitFileRow> rows = List();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, SplitFileRow::Kind::ReadError);
    EXPECT_FALSE(rows[0].originalSize.has_value());
}

TEST_F(SplitFileListTest, TimeIsTruncatedToAnEvenSecond) {
    WriteFile(m_dir / "A.1", MakeSplitHeader("C:\\A", 1, false));
    WriteFile(m_dir / "B.1", MakeSplitHeader("C:\\B", 1, false));
    // The second entry is the modification time: 1000000001.9 must become 1000000000, whereas
    // rounding to the nearest even second would give 1000000002.
    const timespec odd[2] = {{1000000001, 0}, {1000000001, 900000000}};
    const timespec even[2] = {{1000000002, 0}, {1000000002, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "A.1").c_str(), odd, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / "B.1").c_str(), even, 0), 0);
    const std::vector<SplitFileRow> rows = List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].modifiedTime, 1000000000);
    EXPECT_EQ(rows[1].modifiedTime, 1000000002);
}

// A recovery index whose file descriptions name `names`.
std::string IndexDescribing(const std::vector<std::string>& names) {
    std::string packets;
    // The packets follow one another in the order of `names`, with no other packet type among
    // them, so file descriptions alone must be enough for the listing.
    for (const std::string& name : names) {
        packets +=
            recovery::MakePacket({}, recovery::kFileDescType, recovery::FileDescBody({}, {}, {}, 1, name));
    }
    return packets;
}

// A set whose first portion is gone is listed by its recovery index, marked, as long as that
// index describes the first portion of its own base: never a volume, another kind of recovery
// set, or a set already listed by its first portion.
TEST_F(SplitFileListTest, RecoveryIndexStandsForASetWithoutItsFirstPortion) {
    WriteFile(m_dir / "LOST.DOC.par2", IndexDescribing({"LOST.DOC.2", "LOST.DOC.1"}));
    WriteFile(m_dir / "PROG.par2", IndexDescribing({"PROG.EXE", "PROG.2"}));
    WriteFile(m_dir / "KEPT.DOC.1", MakeSplitHeader("C:\\KEPT.DOC", 100000, false));
    WriteFile(m_dir / "KEPT.DOC.par2", IndexDescribing({"KEPT.DOC.1"}));
    WriteFile(m_dir / "movie.par2", IndexDescribing({"movie.mkv"}));
    WriteFile(m_dir / "Case.par2", IndexDescribing({"case.1"}));
    WriteFile(m_dir / "VOL.DOC.vol00+01.par2", IndexDescribing({"VOL.DOC.1"}));
    WriteFile(m_dir / "TEXT.par2", "TEXT.1 is not a packet");
    const std::vector<SplitFileRow> rows = List();
    ASSERT_EQ(Names(rows), (std::vector<std::string>{"KEPT.DOC.1", "LOST.DOC.par2", "PROG.par2"}));
    EXPECT_EQ(rows[1].kind, SplitFileRow::Kind::FirstPortionMissing);
    // Listed by the set's own name, and said whether it can be repaired: this index holds no
    // recovery slice.
    EXPECT_EQ(rows[1].originalName, "LOST.DOC");
    EXPECT_EQ(rows[1].originalSize, m_text.Translate("FirstPortionNotRepairable"));
    EXPECT_FALSE(rows[1].repairable);
    // Where the first portion lies on another disk by design, no index stands for it.
    test::FakeDrives drives;
    drives.Add(m_dir.path(), DriveType::Removable, 1457664);
    EXPECT_EQ(Names(ListSplitFiles(m_dir.path(), m_stubs.path(), m_text, &drives)),
              std::vector<std::string>{"KEPT.DOC.1"});
}

// A folder of many sets, each with its recovery index, is listed with work that grows with its
// entries (and a logarithm of them): one read of the folder, one header per first portion,
// no index read whose set is listed, and name comparisons far below one per pair of files.
TEST_F(SplitFileListTest, ManySetsWithTheirIndexFilesAreListedInLinearWork) {
    constexpr int kSets = 5000;
    std::vector<std::string> expected;
    for (int i = 0; i < kSets; ++i) {
        const std::string base = "S" + std::to_string(100000 + i) + ".DOC";
        WriteFile(m_dir / (base + ".1"), MakeSplitHeader("C:\\" + base, i, false));
        WriteFile(m_dir / (base + ".par2"), IndexDescribing({base + ".1"}));
        expected.push_back(base + ".1");
    }
    // Two sets known only by their index files, and a program beside them.
    WriteFile(m_dir / "LOST.A.par2", IndexDescribing({"LOST.A.1"}));
    WriteFile(m_dir / "LOST.B.par2", IndexDescribing({"LOST.B.2", "LOST.B.1"}));
    WriteFile(m_dir / "tool.exe", "MZ");
    expected.push_back("LOST.A.par2");
    expected.push_back("LOST.B.par2");

    ListingWork work;
    const std::vector<SplitFileRow> rows =
        ListSplitFiles(m_dir.path(), m_stubs.path(), m_text, nullptr, &work);
    EXPECT_EQ(Names(rows), expected);
    EXPECT_EQ(rows[kSets].kind, SplitFileRow::Kind::FirstPortionMissing);
    EXPECT_EQ(work.folderScans, 1);
    EXPECT_EQ(work.headerProbes, kSets);
    EXPECT_EQ(work.indexReads, 2);
    // A sort of the listed bases and a binary search per index file: about 2 n log2 n in
    // all, where matching each index against every row would take n * n / 2.
    const std::int64_t n = kSets + 2;
    const std::int64_t log2n = 13;
    EXPECT_LE(work.nameComparisons, 3 * n * log2n);
}

// A listing told to stop ends at once with the rows it had.
TEST_F(SplitFileListTest, AStoppedListingEndsEarly) {
    WriteFile(m_dir / "A.1", MakeSplitHeader("C:\\A", 1, false));
    WriteFile(m_dir / "B.par2", IndexDescribing({"B.1"}));
    std::atomic<bool> stop{true};
    ListingWork work;
    work.stop = &stop;
    EXPECT_TRUE(ListSplitFiles(m_dir.path(), m_stubs.path(), m_text, nullptr, &work).empty());
    EXPECT_EQ(work.headerProbes, 0);
    EXPECT_EQ(work.indexReads, 0);
}

TEST_F(SplitFileListTest, NoFolderGivesNoRows) {
    WriteFile(m_dir / "A.1", MakeSplitHeader("C:\\A", 1, false));
    // A path that leads to no folder gives an empty list, not an exception.
    EXPECT_TRUE(ListSplitFiles("?", m_stubs.path(), m_text).empty());
    EXPECT_TRUE(ListSplitFiles("", m_stubs.path(), m_text).empty());
    EXPECT_TRUE(ListSplitFiles(m_dir / "missing", m_stubs.path(), m_text).empty());
    // The tree gives its folder with a trailing separator.
    EXPECT_EQ(ListSplitFiles(m_dir.path().string() + "/", m_stubs.path(), m_text).size(), 1u);
}

}  // namespace
}  // namespace zarnik
