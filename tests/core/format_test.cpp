// SPDX-License-Identifier: MIT
#include "core/format/format.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "portion_name_cases.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(Format, HeaderOfTheWorkedExampleIs28Bytes) {
    const std::string h = MakeSplitHeader("/tmp/zk/REPORT.DOC", 100000, false);
    ASSERT_EQ(h.size(), 28u);
    EXPECT_EQ(static_cast<unsigned char>(h[0]), 0xED);
    EXPECT_EQ(h.substr(1, 18), "/tmp/zk/REPORT.DOC");
    EXPECT_EQ(h[19], '\x1A');
    EXPECT_EQ(h.substr(20, 6), "100000");
    EXPECT_EQ(h[26], '\x1A');
    EXPECT_EQ(h[27], '\x00');
}

TEST(Format, ReadsBothFormatsAndRefusesOthers) {
    TempDir dir;
    struct Case {
        std::string bytes;
        HeaderStatus status;
        SplitFormat format;
        bool compressed;
        std::int64_t length;
    };
    const Case cases[] = {
        {MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, true) + "data", HeaderStatus::Ok, SplitFormat::V15,
         true, 28},
        {std::string("\xED") + "p\x1A"
                               "12\x1A\x07",
         HeaderStatus::Ok, SplitFormat::V15, true, 7},
        // The older format has no flag byte, whatever follows the size field.
        {std::string("\xEC") + "p\x1A"
                               "12\x1A\x01",
         HeaderStatus::Ok, SplitFormat::V10, false, 6},
        {"", HeaderStatus::NotSplitFile, SplitFormat::V15, false, 0},
        {"MZ", HeaderStatus::NotSplitFile, SplitFormat::V15, false, 0},
        {std::string("\xED") + "path-without-end", HeaderStatus::Truncated, SplitFormat::V15, false, 0},
        {std::string("\xED") + "p\x1A"
                               "12\x1A",
         HeaderStatus::Truncated, SplitFormat::V15, false, 0},
        {std::string("\xED") + std::string("p\x1A"
                                           "1x\x1A\x00",
                                           6),
         HeaderStatus::BadSize, SplitFormat::V15, false, 0},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "x.1", c.bytes);
        File f;
        ASSERT_TRUE(f.Open(dir / "x.1", File::Mode::Read));
        SplitHeader h;
        EXPECT_EQ(ReadSplitHeader(f, h), c.status) << c.bytes;
        if (c.status == HeaderStatus::Ok) {
            EXPECT_EQ(h.format, c.format);
            EXPECT_EQ(h.compressed, c.compressed);
            EXPECT_EQ(h.headerLength, c.length);
            EXPECT_EQ(f.Position(), c.length);
        }
    }
}

// A foreign file that starts with a marker byte is not read into memory to its end: a field
// past the longest a header may hold is a damaged header, whatever follows.
TEST(Format, HeaderFieldLongerThanAnyRealPathIsRefused) {
    TempDir dir;
    for (const std::size_t length :
         {kMaxHeaderField, kMaxHeaderField + 1, kMaxHeaderField + 511, std::size_t{4} << 20}) {
        WriteFile(dir / "x.1", std::string("\xED") + std::string(length, 'a') + "\x1A" + "12\x1A" + '\0');
        File f;
        ASSERT_TRUE(f.Open(dir / "x.1", File::Mode::Read));
        SplitHeader h;
        EXPECT_EQ(ReadSplitHeader(f, h),
                  length == kMaxHeaderField ? HeaderStatus::Ok : HeaderStatus::Truncated)
            << length;
    }
}

// Only a path in Windows form is cut at a backslash or its drive's colon; on a path made here
// they are characters of the name.
TEST(Format, StoredPathFileNameCutsAsTheSystemThatStoredIt) {
    const struct {
        std::string_view stored;
        std::string_view name;
    } cases[] = {
        {"/home/u/report.doc", "report.doc"},
        {"/home/u/back\\slash.txt", "back\\slash.txt"},
        {"/home/u/C:colon.txt", "C:colon.txt"},
        {"/srv/a:b\\c:d\\", "a:b\\c:d\\"},
        {"/", ""},
        {"C:\\DATA\\REPORT.DOC", "REPORT.DOC"},
        {"c:/data/report.doc", "report.doc"},
        {"A:REPORT.DOC", "REPORT.DOC"},
        {"\\DATA\\REPORT.DOC", "REPORT.DOC"},
        {"\\\\server\\share\\REPORT.DOC", "REPORT.DOC"},
        {"C:\\DATA\\", ""},
        {"C:", ""},
        // Neither form: nothing but '/' separates.
        {"REPORT.DOC", "REPORT.DOC"},
        {"DATA\\REPORT.DOC", "DATA\\REPORT.DOC"},
        {"1:x\\y", "1:x\\y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredPathFileName(c.stored), c.name) << c.stored;
    }
}

TEST(Format, NamesAndStubOffsets) {
    EXPECT_EQ(PortionBaseName("REPORT.DOC.12"), "REPORT.DOC.");
    EXPECT_EQ(PortionBaseName("REPORT.DOC.exe"), "REPORT.DOC.");
    EXPECT_EQ(PortionBaseName("NODOT"), "NODOT");
    EXPECT_EQ(PortionBaseName("ENDS."), "ENDS.");
    EXPECT_EQ(PortionName("/d", "R.DOC.", 10), "/d/R.DOC.10");
    EXPECT_EQ(PortionName("/d", "R.DOC.", 1, true), "/d/R.DOC.exe");
    EXPECT_EQ(PortionFileName("R.DOC.", 1), "R.DOC.1");
    EXPECT_EQ(PortionFileName("R.DOC.", 2, true), "R.DOC.2");
    EXPECT_TRUE(HasExeExtension("R.DOC.Exe"));
    EXPECT_FALSE(HasExeExtension("R.DOCexe"));
    EXPECT_EQ(SafeOutputName("C:\\DATA\\..", "REPORT.DOC."), "REPORT.DOC");
    EXPECT_EQ(SafeOutputName("C:\\DATA\\", "REPORT.DOC."), "REPORT.DOC");
    EXPECT_EQ(DisplayText("caf\xE9"), "caf\xC3\xA9");
    // A name stored here keeps its bytes; a Windows name is read in its code page.
    EXPECT_EQ(SafeOutputName("/home/u/caf\xE9.txt", "x."), "caf\xE9.txt");
    EXPECT_EQ(SafeOutputName("C:\\DATA\\caf\xE9.txt", "x."), "caf\xC3\xA9.txt");
    EXPECT_EQ(SafeOutputName("/home/u/..", "caf\xE9.txt."), "caf\xE9.txt");

    TempDir dir;
    WriteFile(dir / "a.exe", std::string(10, 'x') + "\xED" + "rest");
    File f;
    ASSERT_TRUE(f.Open(dir / "a.exe", File::Mode::Read));
    EXPECT_EQ(FindStubHeader(f, {5, 10, 0, 0}), 10);
    EXPECT_EQ(FindStubHeader(f, {5, 200, 0, 0}), std::nullopt);
    EXPECT_EQ(f.Size(), 15);

    // The sizes are tried from the smallest up, whatever their order, and the sizes of earlier
    // versions with them: a marker at 16,384 is found with no data file of that size.
    std::string twoMarkers(20000, 'x');
    twoMarkers[300] = '\xED';
    twoMarkers[16384] = '\xED';
    WriteFile(dir / "b.exe", twoMarkers);
    File g;
    ASSERT_TRUE(g.Open(dir / "b.exe", File::Mode::Read));
    EXPECT_EQ(FindStubHeader(g, {900, 700, 500, 300, 2000, 2000, 2000, 2000}), 300);
    EXPECT_EQ(FindStubHeader(g, {900, 700, 500, 400, 2000, 2000, 2000, 2000}), 16384);
    EXPECT_EQ(FindStubHeader(g, {18000, 18000, 19000, 19000, 0, 0, 0, 0}), 16384);
}

// A set's members are the names that match its base exactly; only the "exe" of the
// self-rebuilding first portion may come in any letter case. The output checks alone match
// the base in any letter case, as a case-insensitive mount would.
TEST(Format, PortionNamesMatchTheBaseExactly) {
    for (const test::PortionNameCase& c : test::kPortionNameCases) {
        EXPECT_EQ(ParsePortionName(c.name, c.base).value_or(0), c.number) << c.name;
        if (c.number > 0) {
            EXPECT_EQ(PortionBaseName(c.name), c.base) << c.name;
        }
        if (c.made) {
            EXPECT_EQ(PortionFileName(c.base, c.number, HasExeExtension(c.name)), c.name) << c.name;
        }
    }
    EXPECT_EQ(ParsePortionName("REPORT.DOC.3", "report.doc.", LetterCase::Any), 3);
    EXPECT_EQ(ParsePortionName("Report.Doc.EXE", "report.doc.", LetterCase::Any), 1);
    EXPECT_EQ(ParsePortionName("REPORT.DOC.03", "report.doc.", LetterCase::Any), std::nullopt);
}

// A name's number in the set named after its own base, and what the lists and the search take
// for a numbered first portion.
TEST(Format, NumberedFirstPortionIsExactlyDotOne) {
    EXPECT_EQ(PortionNumberOf("REPORT.DOC.12"), 12);
    EXPECT_EQ(PortionNumberOf("REPORT.DOC.Exe"), 1);
    EXPECT_EQ(PortionNumberOf("REPORT"), std::nullopt);
    EXPECT_TRUE(IsNumberedFirstPortion("REPORT.DOC.1"));
    EXPECT_TRUE(IsNumberedFirstPortion(".1"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT.DOC.12"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT.DOC.01"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT.DOC.exe"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT.1.bak"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT1"));
    EXPECT_FALSE(IsNumberedFirstPortion("REPORT.1 "));
    EXPECT_EQ(SplitBaseName("/data/REPORT.DOC"), "REPORT.DOC.");
}

// Whichever portion is chosen, the first portion is found under the chosen name's exact base;
// a first portion of a set that differs only in letter case is never taken.
TEST(Format, FirstPortionIsFoundUnderTheExactBase) {
    const struct {
        const char* name;
        std::vector<const char*> files;
        const char* entry;
        const char* first;
        bool selfRebuilding;
    } cases[] = {
        {"numbered first", {"r.doc.1", "r.doc.2"}, "r.doc.2", "r.doc.1", false},
        {"another set's first in another case", {"R.doc.1", "r.doc.2"}, "r.doc.2", "r.doc.1", false},
        {"both sets", {"R.doc.1", "r.doc.1", "r.doc.2"}, "r.doc.2", "r.doc.1", false},
        {"self-rebuilding", {"r.doc.exe", "r.doc.2"}, "r.doc.2", "r.doc.exe", true},
        {"self-rebuilding in capitals", {"r.doc.EXE", "r.doc.2"}, "r.doc.2", "r.doc.EXE", true},
        {"chosen by another spelling of exe", {"r.doc.EXE"}, "r.doc.exe", "r.doc.EXE", true},
        {"another set's self-rebuilding first", {"R.DOC.exe", "r.doc.2"}, "r.doc.2", "r.doc.1", false},
        {"another set's, chosen as exe", {"R.DOC.exe"}, "r.doc.exe", "r.doc.exe", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* file : c.files) {
            WriteFile(dir / file, "x");
        }
        const FirstPortionLocation first = LocateFirstPortion(dir.path(), c.entry);
        EXPECT_EQ(first.path, dir / c.first) << c.name;
        EXPECT_EQ(first.selfRebuilding, c.selfRebuilding) << c.name;
        EXPECT_EQ(first.baseName, "r.doc.") << c.name;
    }
}

}  // namespace
}  // namespace zarnik
