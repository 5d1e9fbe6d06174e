// SPDX-License-Identifier: MIT
#include "core/unnamed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "temp_dir.h"

namespace zarnik::test {
namespace {

// A new file gets its name only whole, and only over what it may replace: a free name, or the
// very file it was told it may replace. Whatever else holds the name stays as it is.
TEST(UnnamedFile, TakesAFreeNameOrReplacesOnlyTheAgreedFile) {
    enum class Occupant { None, Other, Agreed, AgreedButReplacedSince };
    struct Row {
        const char* name;
        Occupant occupant;
        UnnamedFile::Placed placed;
        const char* left;  // the final name's bytes afterwards
    };
    const Row rows[] = {
        {"a free name", Occupant::None, UnnamedFile::Placed::Yes, "new"},
        {"a name held by another file", Occupant::Other, UnnamedFile::Placed::NameTaken, "other"},
        {"the agreed file", Occupant::Agreed, UnnamedFile::Placed::Yes, "new"},
        {"the agreed name, holding another file since", Occupant::AgreedButReplacedSince,
         UnnamedFile::Placed::NameTaken, "saved since"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        const auto path = dir / "SET.sha256";
        std::optional<FileIdentity> agreed;
        if (row.occupant != Occupant::None) {
            WriteFile(path, "other");
        }
        if (row.occupant == Occupant::Agreed || row.occupant == Occupant::AgreedButReplacedSince) {
            agreed = IdentityAt(path);
        }
        UnnamedFile file;
        ASSERT_TRUE(file.Create(path));
        ASSERT_TRUE(file.file().Write("new", 3));
        if (row.occupant == Occupant::AgreedButReplacedSince) {
            WriteFile(dir / "saving", "saved since");
            std::filesystem::rename(dir / "saving", path);
        }
        EXPECT_EQ(file.Place(agreed), row.placed);
        EXPECT_EQ(ReadFile(path), row.left);
        // Nothing else is left in the folder: no hidden file of a placing that went wrong.
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1);
    }
}

TEST(UnnamedFile, NeverPlacedLeavesNothing) {
    const TempDir dir;
    {
        UnnamedFile file;
        ASSERT_TRUE(file.Create(dir / "SET.sha256"));
        ASSERT_TRUE(file.file().Write("new", 3));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace zarnik::test
