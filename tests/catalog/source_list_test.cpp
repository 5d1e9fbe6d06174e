// SPDX-License-Identifier: MIT
#include "catalog/source_list.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/translation_table.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::TempDir;
using test::WriteFile;

// The portion size for the boundary cases: a file one byte shorter takes one portion, and a file
// of exactly this size is estimated at two.
constexpr std::int64_t k144 = 1457664;

class SourceListTest : public ::testing::Test {
protected:
    // Creates the file empty and then grows it, so big sizes cost next to no disk space. The size
    // must not be negative, since the cast would turn it into a huge unsigned value.
    void Make(const std::string& name, std::int64_t size) {
        WriteFile(m_dir / name, "");
        std::filesystem::resize_file(m_dir / name, static_cast<std::uintmax_t>(size));  // sparse
    }
    std::vector<SourceRow> List(std::int64_t portionSize, bool onlySplittable) {
        return ListSourceFiles(m_dir.path(), portionSize, onlySplittable, m_text);
    }

    TempDir m_dir;
    TranslationTable m_text{MainTableWords()};
};

// The estimate is size / portion size + 1 in whole numbers, so an exact multiple counts one extra:
// 2 * k144 gives 3, and an empty file gives 1. A portion size of 0 gives 0 rather than a division
// by zero, and free-space mode gives no value.
TEST(SourceList, EstimatedPortions) {
    EXPECT_EQ(EstimatedPortions(k144 - 1, k144), 1);
    EXPECT_EQ(EstimatedPortions(k144, k144), 2);
    EXPECT_EQ(EstimatedPortions(2 * k144, k144), 3);
    EXPECT_EQ(EstimatedPortions(0, k144), 1);
    EXPECT_EQ(EstimatedPortions(5, 0), 0);
    EXPECT_EQ(EstimatedPortions(5, kFreeSpacePortionSize), std::nullopt);
    // Past 2 GiB the estimate stays exact.
    EXPECT_EQ(EstimatedPortions(std::int64_t{5} << 32, std::int64_t{1} << 32), 6);
}

// Hidden files are listed, but folders and dangling links are not. Rows come back in name order,
// which the checks by index rely on.
TEST_F(SourceListTest, RowsPortionsAndTheFilter) {
    Make("exact.bin", k144);
    Make("short.bin", k144 - 1);
    Make(".hidden", 10);
    std::filesystem::create_directory(m_dir / "folder");
    std::filesystem::create_symlink(m_dir / "nowhere", m_dir / "dangling");

    std::vector<SourceRow> rows = List(k144, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, ".hidden");
    EXPECT_EQ(rows[1].name, "exact.bin");
    EXPECT_EQ(rows[1].size, k144);
    EXPECT_EQ(rows[1].sizeText, "1,457,664");
    EXPECT_EQ(rows[1].portionsText, "2");
    EXPECT_EQ(rows[2].name, "short.bin");
    EXPECT_EQ(rows[2].portionsText, "1");

    // Only exact.bin remains, as its estimate is 2; the other two files fit in one portion.
    rows = List(k144, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "exact.bin");

    // Free-space mode: no Portions, and the filter hides nothing.
    for (const bool filter : {false, true}) {
        rows = List(kFreeSpacePortionSize, filter);
        ASSERT_EQ(rows.size(), 3u);
        for (const SourceRow& row : rows) {
            EXPECT_FALSE(row.portionsText.has_value());
        }
    }
    // A portion size of 0: every row shows 0, the filter hides nothing.
    rows = List(0, true);
    ASSERT_EQ(rows.size(), 3u);
    for (const SourceRow& row : rows) {
        EXPECT_EQ(row.portionsText, "0");
    }
}

TEST_F(SourceListTest, SizeAndPortionsGroupedInTheActiveLanguage) {
    Make("big", 12345678);
    const std::pair<int, std::string> cases[] = {{0, "12,345,678"}, {1, "12.345.678"}};
    for (const auto& [language, size] : cases) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const std::vector<SourceRow> rows = List(60000, false);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].sizeText, size);
    }
    ASSERT_TRUE(m_text.SetActiveLanguage(1));
    // With one-byte portions the estimate is 12345678 + 1, a number long enough to show that the
    // portions text is grouped with the language's separator too.
    EXPECT_EQ(List(1, false)[0].portionsText, "12.345.679");
}

TEST_F(SourceListTest, NoFolderGivesNoRows) {
    // The fixture's folder holds a file, so a fallback to that folder would show up as a row.
    Make("a", 1);
    EXPECT_TRUE(ListSourceFiles("?", 60000, false, m_text).empty());
    EXPECT_TRUE(ListSourceFiles(m_dir / "missing", 60000, false, m_text).empty());
}

}  // namespace
}  // namespace zarnik
