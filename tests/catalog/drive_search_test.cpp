// SPDX-License-Identifier: MIT
#include "catalog/drive_search.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_drives.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::FakeDrives;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Search(const std::filesystem::path& root, int* pumps = nullptr) {
    std::vector<std::string> found;
    SearchForSplitFiles(
        root, [&found](const std::filesystem::path& path) { found.push_back(path.string()); },
        [pumps] {
            if (pumps) {
                ++*pumps;
            }
        });
    return found;
}

TEST(DriveSearch, WalksTheWholeDriveDepthFirstWithoutFollowingLinks) {
    TempDir drive;
    const auto& r = drive.path();
    std::filesystem::create_directories(r / "b/deep/deeper");
    std::filesystem::create_directories(r / "X.1");
    std::filesystem::create_directories(r / "a");
    WriteFile(r / "a/A.DOC.1", "");
    WriteFile(r / "b/deep/deeper/D.1", "");
    WriteFile(r / "b/C.1", "");
    WriteFile(r / "b/C.2", "");
    WriteFile(r / "X.1/inside.1", "");
    WriteFile(r / "top.1", "");
    WriteFile(r / ".hidden.1", "");
    WriteFile(r / "top.12", "");
    WriteFile(r / "REPORT.DOC.exe", "");
    // A link back to the drive's root would make the walk endless; links to files are not
    // the files themselves.
    std::filesystem::create_directory_symlink(r, r / "b/loop");
    std::filesystem::create_symlink(r / "top.1", r / "link.1");
    ASSERT_EQ(::mkfifo((r / "pipe.1").c_str(), 0600), 0);

    // The page's folder is deep inside; the search walks the drive that holds it.
    FakeDrives drives;
    drives.Add(r, DriveType::Fixed, 1 << 30);
    const std::filesystem::path root = SearchRoot(r / "b/deep/", drives);
    EXPECT_EQ(root, std::filesystem::weakly_canonical(r));

    int pumps = 0;
    const std::vector<std::string> found = Search(root, &pumps);
    const std::string p = root.string();
    EXPECT_EQ(found, (std::vector<std::string>{p + "/.hidden.1", p + "/X.1/inside.1", p + "/a/A.DOC.1",
                                               p + "/b/C.1", p + "/b/deep/deeper/D.1", p + "/top.1"}));
    // Once at the start of each of the 6 folders walked, once after each of the 14 files and
    // folders in them (links and pipes are passed over).
    EXPECT_EQ(pumps, 6 + 14);
}

TEST(DriveSearch, NothingFound) {
    TempDir drive;
    std::filesystem::create_directories(drive / "empty/folder.1");
    WriteFile(drive / "empty/REPORT.DOC.2", "");
    EXPECT_TRUE(Search(drive.path()).empty());
    EXPECT_TRUE(Search(drive / "missing").empty());
    EXPECT_TRUE(Search({}).empty());
    FakeDrives drives;
    EXPECT_TRUE(SearchRoot("?", drives).empty());
}

TEST(DriveSearch, RootWithATrailingSeparatorGivesCleanPaths) {
    TempDir drive;
    WriteFile(drive / "R.1", "");
    EXPECT_EQ(Search(drive.path().string() + "/"), std::vector<std::string>{(drive / "R.1").string()});
}

}  // namespace
}  // namespace zarnik
