// SPDX-License-Identifier: MIT
#include "core/unnamed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace zarnik::test {
namespace {

// Both ways a file waits for its name: unnamed, and under a hidden name.
const std::pair<TempNaming, const char*> kNamings[] = {
    {TempNaming::UnnamedWherePossible, "unnamed"},
    {TempNaming::Hidden, "hidden name"},
};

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
    for (const auto& [naming, namingName] : kNamings) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + namingName);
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
            ASSERT_TRUE(file.Create(path, naming));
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
}

TEST(UnnamedFile, NeverPlacedLeavesNothing) {
    for (const auto& [naming, namingName] : kNamings) {
        SCOPED_TRACE(namingName);
        const TempDir dir;
        {
            UnnamedFile file;
            ASSERT_TRUE(file.Create(dir / "SET.sha256", naming));
            ASSERT_TRUE(file.file().Write("new", 3));
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

// Where unnamed files are refused the file waits under a temporary file's hidden name, which a
// later run removes once its maker is gone.
TEST(UnnamedFile, WaitsUnderAHiddenTemporaryName) {
    const TempDir dir;
    UnnamedFile file;
    ASSERT_TRUE(file.Create(dir / "SET.sha256", TempNaming::Hidden));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 1u);
    long pid = 0;
    EXPECT_TRUE(IsTemporaryName(names[0], pid));
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
}

}  // namespace
}  // namespace zarnik::test
