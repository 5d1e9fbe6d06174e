// SPDX-License-Identifier: MIT
#include "catalog/drive_search.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "fake_drives.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::FakeDrives;
using test::TempDir;
using test::WriteFile;
using test::WriteStoredSet;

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

// Stub sizes as a program folder with both systems' stubs gives them: the Linux ones small,
// the Windows ones larger.
constexpr StubSizeList kStubs = {900, 900, 1000, 1000, 3000, 3000, 3100, 3100};

std::vector<std::string> SearchSets(const std::filesystem::path& root) {
    std::vector<std::string> found;
    const SearchEnd end = SearchForSplitSets(
        root, kStubs, [&found](const std::filesystem::path& path) { found.push_back(path.string()); },
        [](const std::filesystem::path&) { return true; });
    EXPECT_EQ(end, SearchEnd::Finished);
    return found;
}

// A tree with split sets of every kind among files that only look like them.
struct SetsTree {
    TempDir drive;
    std::filesystem::path r = drive.path();

    SetsTree() {
        std::filesystem::create_directories(r / "docs/deeper");
        std::filesystem::create_directories(r / "man/man1");
        WriteStoredSet(r / "docs", "REPORT.DOC", "/home/u/REPORT.DOC", std::string(300, 'r'), {100, 100});
        // Self-rebuilding first portions behind a Linux and a Windows stub.
        const std::string header = MakeSplitHeader("/home/u/tool.bin", 5000, false);
        WriteFile(r / "docs/deeper/tool.bin.exe", std::string(900, '\x7f') + header + "data");
        WriteFile(r / "docs/deeper/tool.bin.2", "more" + std::string(kEndMarker));
        WriteFile(r / "PHOTO.JPG.EXE", "MZ" + std::string(3098, '\x90') + header + "data");
        // A manual page, random bytes, an ordinary program and a damaged header are no sets.
        WriteFile(r / "man/man1/foo.1", ".TH FOO 1\n.SH NAME\nfoo \\- does things\n");
        std::mt19937 random(24);
        std::string noise(4096, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random() & 0xFF);
        }
        noise[0] = 'x';  // not a marker, whatever the seed gives
        WriteFile(r / "bar.1", noise);
        WriteFile(r / "program.exe", "MZ" + std::string(5000, '\x90'));
        WriteFile(r / "cut.1", std::string("\xED") + "/home/u/cut");
        // Nor is a link to a set: the set is found where it lies.
        std::filesystem::create_symlink(r / "docs/REPORT.DOC.1", r / "link.1");
        std::filesystem::create_directory_symlink(r, r / "docs/loop");
    }
};

TEST(SetsSearch, FindsExactlyTheFirstPortionsOfSets) {
    SetsTree tree;
    const std::string p = tree.r.string();
    EXPECT_EQ(SearchSets(tree.r), (std::vector<std::string>{p + "/PHOTO.JPG.EXE", p + "/docs/REPORT.DOC.1",
                                                            p + "/docs/deeper/tool.bin.exe"}));
}

TEST(SetsSearch, TheFolderLimitsTheWalk) {
    SetsTree tree;
    EXPECT_EQ(SearchSets(tree.r / "docs/deeper"),
              std::vector<std::string>{(tree.r / "docs/deeper/tool.bin.exe").string()});
    EXPECT_TRUE(SearchSets(tree.r / "man").empty());
    EXPECT_TRUE(SearchSets(tree.r / "missing").empty());
}

TEST(SetsSearch, FirstPortionRule) {
    SetsTree tree;
    const std::pair<const char*, bool> cases[] = {
        {"docs/REPORT.DOC.1", true},
        {"docs/REPORT.DOC.2", false},
        {"docs/deeper/tool.bin.exe", true},
        {"PHOTO.JPG.EXE", true},
        {"man/man1/foo.1", false},
        {"bar.1", false},
        {"program.exe", false},
        {"cut.1", false},
        {"missing.1", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsFirstPortion(tree.r / name, kStubs), expected) << name;
    }
    // Without the Windows stubs' sizes the Windows first portion is not recognised.
    StubSizeList linuxOnly = kStubs;
    std::fill(linuxOnly.begin() + 4, linuxOnly.end(), 0);
    EXPECT_FALSE(IsFirstPortion(tree.r / "PHOTO.JPG.EXE", linuxOnly));
}

TEST(SetsSearch, StopsWhenTheStepSaysSo) {
    SetsTree tree;
    std::vector<std::string> found;
    std::vector<std::string> folders;
    // Stops in the second folder it enters: "docs" (entries in byte order: PHOTO.JPG.EXE, bar.1,
    // cut.1, docs, ...), before it reads REPORT.DOC.1.
    const SearchEnd end = SearchForSplitSets(
        tree.r, kStubs, [&found](const std::filesystem::path& path) { found.push_back(path.string()); },
        [&](const std::filesystem::path& folder) {
            if (!folder.empty()) {
                folders.push_back(folder.string());
            }
            return folders.size() < 2;
        });
    EXPECT_EQ(end, SearchEnd::Stopped);
    EXPECT_EQ(found, std::vector<std::string>{(tree.r / "PHOTO.JPG.EXE").string()});
    EXPECT_EQ(folders, (std::vector<std::string>{tree.r.string(), (tree.r / "docs").string()}));
}

}  // namespace
}  // namespace zarnik
