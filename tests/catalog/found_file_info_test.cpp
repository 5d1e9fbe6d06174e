// SPDX-License-Identifier: MIT
#include "catalog/found_file_info.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/format/format.h"
#include "lang/translation_table.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// Checks how a found file is described in two steps: DescribeFoundFile reads the header of a file
// on disk into a FoundFileInfo, and FoundFileLabels turns that record into four caption-and-value
// lines. The tests write small files into a temporary folder, describe them and compare status,
// fields or labels. Some label the same record again after switching the language, so the wording
// has to be chosen when the labels are made, not when the file is read.
class FoundFileInfoTest : public ::testing::Test {
protected:
    // Translates at the moment of the call, so a test has to fetch the captions after
    // SetActiveLanguage; a copy taken earlier would still be in the previous language. The order
    // matches that of the labels.
    std::array<std::string, 4> Captions() {
        return {m_text.Translate("frm10Lab2Cap"), m_text.Translate("frm10Lab3Cap"),
                m_text.Translate("frm10Lab4Cap"), m_text.Translate("frm10Lab5Cap")};
    }
    TempDir m_dir;
    TranslationTable m_text{MainTableWords()};
};

TEST_F(FoundFileInfoTest, SplitFileInBothLanguages) {
    WriteFile(m_dir / "REPORT.DOC.1", MakeSplitHeader("C:\\DATA\\REPORT.DOC", 1234567, false) + "data");
    const FoundFileInfo info = DescribeFoundFile(m_dir / "REPORT.DOC.1");
    EXPECT_EQ(info.status, FoundFileInfo::Status::Zarnik15);
    EXPECT_TRUE(info.splitFile);
    const std::pair<int, std::string> cases[] = {{0, "1,234,567 bytes"}, {1, "1.234.567 octets"}};
    for (const auto& [language, size] : cases) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const auto c = Captions();
        EXPECT_EQ(
            FoundFileLabels(info, m_text),
            (std::array<std::string, 4>{c[0] + " REPORT.DOC.1", c[1] + " " + m_text.Translate("Zarnik15File"),
                                        c[2] + " REPORT.DOC", c[3] + " " + size}));
    }
}

TEST_F(FoundFileInfoTest, OlderFormat) {
    // The pieces are joined at run time because a hex escape takes in every hex digit that follows
    // it: \x1A5 would be read as one escape, and so would \x1Ada at the start of "data".
    WriteFile(m_dir / "OLD.1", std::string("\xEC") + "/a/OLD.TXT\x1A" + "5\x1A" + "data");
    const FoundFileInfo info = DescribeFoundFile(m_dir / "OLD.1");
    EXPECT_EQ(info.status, FoundFileInfo::Status::Zarnik10);
    EXPECT_TRUE(info.splitFile);
    EXPECT_EQ(FoundFileLabels(info, m_text)[1], Captions()[1] + " " + m_text.Translate("Zarnik10File"));
}

TEST_F(FoundFileInfoTest, NotASplitFileInBothLanguages) {
    WriteFile(m_dir / "NOTES.1", "plain text");
    WriteFile(m_dir / "EMPTY.1", "");
    // Cut short: a marker, but the file ends before the second field end byte.
    WriteFile(m_dir / "CUT.1", std::string("\xED") + "C:\\CUT.DOC\x1A" + "12");
    for (const char* name : {"NOTES.1", "EMPTY.1", "CUT.1"}) {
        SCOPED_TRACE(name);
        const FoundFileInfo info = DescribeFoundFile(m_dir / name);
        EXPECT_EQ(info.status, FoundFileInfo::Status::No);
        EXPECT_FALSE(info.splitFile);
        for (const int language : {0, 1}) {
            ASSERT_TRUE(m_text.SetActiveLanguage(language));
            const auto c = Captions();
            // The last two lines are the bare captions here, without even the space that otherwise
            // separates a caption from its value.
            EXPECT_EQ(FoundFileLabels(info, m_text),
                      (std::array<std::string, 4>{c[0] + " " + name, c[1] + " " + m_text.Translate("No"),
                                                  c[2], c[3]}));
        }
    }
}

TEST_F(FoundFileInfoTest, FileThatCannotBeOpened) {
    // The link's target does not exist, so the name is present in the folder but opening it fails.
    std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "GONE.1");
    ASSERT_EQ(::mkfifo((m_dir / "PIPE.1").c_str(), 0600), 0);  // must not wait for a writer
    for (const char* name : {"GONE.1", "PIPE.1", "MISSING.1"}) {
        const FoundFileInfo info = DescribeFoundFile(m_dir / name);
        EXPECT_EQ(info.status, FoundFileInfo::Status::Error);
        EXPECT_FALSE(info.splitFile);
        const auto c = Captions();
        const std::string error = ' ' + m_text.Translate("ErrorText");
        // A failed open puts the error word behind the last three captions, where a readable file
        // that is no split file leaves two of them bare. The first line still gives the name.
        EXPECT_EQ(FoundFileLabels(info, m_text),
                  (std::array<std::string, 4>{c[0] + " " + name, c[1] + error, c[2] + error, c[3] + error}));
    }
}

TEST_F(FoundFileInfoTest, SelfRebuildingFirstPortionIsReadBehindItsStub) {
    constexpr StubSizeList kStubs = {300, 300, 320, 320, 2000, 2000, 2100, 2100};
    // The 2100 filler bytes equal the last pair of stub sizes, so the header begins exactly at one
    // of the listed offsets.
    WriteFile(m_dir / "SELF.exe",
              std::string(2100, 'S') + MakeSplitHeader("/home/ann/SELF.BIN", 1234, false));
    // At 4002 bytes the program reaches past the largest stub size, so each listed offset lies
    // inside the file and holds 0x90 instead of a marker.
    WriteFile(m_dir / "PROGRAM.EXE", "MZ" + std::string(4000, '\x90'));
    const FoundFileInfo self = DescribeFoundFile(m_dir / "SELF.exe", &kStubs);
    EXPECT_EQ(self.status, FoundFileInfo::Status::Zarnik15);
    EXPECT_TRUE(self.splitFile);
    EXPECT_EQ(self.originalName, "SELF.BIN");
    // The record keeps the digits as the header stores them; separators come in only with the
    // labels.
    EXPECT_EQ(self.sizeText, "1234");
    EXPECT_EQ(DescribeFoundFile(m_dir / "PROGRAM.EXE", &kStubs).status, FoundFileInfo::Status::No);
    // Without the stub sizes the header is looked for at the start, where no program has one.
    EXPECT_FALSE(DescribeFoundFile(m_dir / "SELF.exe").splitFile);
}

TEST_F(FoundFileInfoTest, ReadOnlySplitFileIsAccepted) {
    WriteFile(m_dir / "RO.1", MakeSplitHeader("C:\\RO", 7, false));
    // Without write permission an ordinary user can open the file only for reading, so asking for
    // write access would fail this test. Root is not held back by these bits, and the test proves
    // less there.
    std::filesystem::permissions(m_dir / "RO.1", std::filesystem::perms::owner_read);
    EXPECT_TRUE(DescribeFoundFile(m_dir / "RO.1").splitFile);
}

}  // namespace
}  // namespace zarnik
