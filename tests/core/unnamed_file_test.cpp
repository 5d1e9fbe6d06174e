// SPDX-License-Identifier: MIT
#include "core/io/unnamed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Where the file system refuses the exclusive rename (FUSE, NFS, SMB say so with EINVAL, an old
// kernel with ENOSYS), the hidden file takes the name by a second link: only while the name is
// free, never over a file saved there meanwhile, and its hidden name goes at once once placed.
// Any other refusal is a failure that leaves the name as it was.
TEST(UnnamedFile, WhereTheExclusiveRenameIsRefusedALinkTakesOnlyAFreeName) {
    struct Row {
        const char* name;
        int renameError;
        bool savedMeanwhile;  // another file came under the name first
        PlaceResult placed;
        const char* left;  // the final name's bytes afterwards; empty: no file
    };
    const Row rows[] = {
        {"refused flag, free name", EINVAL, false, PlaceResult::Yes, "new"},
        {"no renameat2, free name", ENOSYS, false, PlaceResult::Yes, "new"},
        {"unsupported flag, free name", EOPNOTSUPP, false, PlaceResult::Yes, "new"},
        {"refused flag, a file saved meanwhile", EINVAL, true, PlaceResult::NameTaken, "saved"},
        {"the rename found the name taken", EEXIST, true, PlaceResult::NameTaken, "saved"},
        {"a failing disk", EIO, false, PlaceResult::Failed, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        TempFile temp;
        ASSERT_TRUE(temp.Create(dir.path(), TempNaming::Hidden, TempLabel::Recovery));
        ASSERT_EQ(::write(temp.Descriptor(), "new", 3), 3);
        const std::string hidden = temp.HiddenName();
        ASSERT_FALSE(hidden.empty());
        if (row.savedMeanwhile) {
            WriteFile(dir / "SET.par2", "saved");
        }
        EXPECT_EQ(TakeFreeNameAfterRename(temp, "SET.par2", row.renameError), row.placed);
        EXPECT_EQ(std::filesystem::exists(dir / "SET.par2"), *row.left != '\0');
        EXPECT_EQ(ReadFile(dir / "SET.par2"), row.left);
        // Placed: no second name is left, even before the temporary file goes; the file
        // stays open for whoever records it.
        EXPECT_EQ(std::filesystem::exists(dir / hidden), row.placed != PlaceResult::Yes);
        EXPECT_GE(temp.Descriptor(), 0);
        temp.Discard();
        EXPECT_FALSE(std::filesystem::exists(dir / hidden));
    }
}

}  // namespace
}  // namespace zarnik::test
