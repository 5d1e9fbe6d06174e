// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/io/drive_utils.h"
#include "core/io/system_drives.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Erases real folder trees and then checks how paths are matched to mounts and drive types. The
// mount test feeds FindMount a table as text, so its results do not depend on the machine. The
// last test asks the running system and therefore expects only loose facts, such as free space
// above zero.
TEST(DriveUtils, EraseTreeRemovesFilesAndEmptiedFoldersButNothingBeyondALink) {
    TempDir outside;
    WriteFile(outside / "KEEP.TXT", "keep");
    TempDir disk;
    const auto root = disk / "disk";
    std::filesystem::create_directories(root / "DOCS" / "OLD");
    // Has to be written before the mode below takes the write permission away. On POSIX systems,
    // removing a file depends on the permissions of its folder, so a read-only file can still go.
    WriteFile(root / "README.TXT", "read only");
    ::chmod((root / "README.TXT").c_str(), 0444);
    WriteFile(root / "DOCS" / "A.TXT", "a");
    WriteFile(root / "DOCS" / "OLD" / "B.TXT", "b");
    // One link leads to the outside folder and the next to the file in it. Both must be removed as
    // links, without being followed.
    std::filesystem::create_directory_symlink(outside.path(), root / "LINK");
    std::filesystem::create_symlink(outside / "KEEP.TXT", root / "DOCS" / "FILELINK");

    EXPECT_TRUE(EraseTree(root, true));
    EXPECT_FALSE(std::filesystem::exists(root));
    // Either link would have led to this file, so its survival covers both.
    EXPECT_EQ(ReadFile(outside / "KEEP.TXT"), "keep");

    // A hidden file stays, and so does its folder; the rest goes.
    std::filesystem::create_directories(root / "SUB");
    // The leading dot is what makes the file hidden.
    WriteFile(root / "SUB" / ".PROFILE", "profile");
    WriteFile(root / "SUB" / "X.TXT", "x");
    WriteFile(root / "Y.TXT", "y");
    EraseTree(root, true);
    EXPECT_TRUE(std::filesystem::exists(root / "SUB" / ".PROFILE"));
    EXPECT_FALSE(std::filesystem::exists(root / "SUB" / "X.TXT"));
    EXPECT_FALSE(std::filesystem::exists(root / "Y.TXT"));

    EXPECT_FALSE(EraseTree(disk / "missing", true));
    WriteFile(disk / "file", "f");
    // A plain file given as the root is refused and left in place, not erased.
    EXPECT_FALSE(EraseTree(disk / "file", true));
    EXPECT_TRUE(std::filesystem::exists(disk / "file"));
}

TEST(DriveUtils, EraseWithoutRemoveKeepsTheFolders) {
    TempDir disk;
    WriteFile(disk / "A", "a");
    // With false, the files go but the folder passed in stays.
    EXPECT_TRUE(EraseTree(disk.path(), false));
    EXPECT_TRUE(std::filesystem::is_directory(disk.path()));
    EXPECT_TRUE(std::filesystem::is_empty(disk.path()));
}

TEST(DriveUtils, IsFolder) {
    TempDir d;
    EXPECT_TRUE(IsFolder(d.path()));
    WriteFile(d / "f", "");
    EXPECT_FALSE(IsFolder(d / "f"));
    EXPECT_FALSE(IsFolder(d / "none"));
}

TEST(SystemDrives, MountTableAndDriveTypes) {
    // The kernel writes a blank in a mount point as \040, which has to be decoded before paths can
    // match. Fields such as shared:1 are optional and missing from some lines, so the file system
    // type is found after the lone dash, not by counting fields.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:25 / /tmp rw,nosuid shared:5 - tmpfs tmpfs rw\n"
        "31 22 8:17 / /media/usb\\040stick rw shared:6 - vfat /dev/sdb1 rw\n"
        "32 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
        "33 22 0:50 / /net/home rw - nfs4 server:/home rw\n"
        "34 30 0:26 / /tmp/inner rw - ext4 /dev/sdc1 rw\n";
    struct Case {
        const char* path;
        const char* point;
        DriveType type;
        // The table does not say whether a device is removable, so the test hands that to TypeOf
        // separately.
        bool removable;
    };
    const Case cases[] = {
        {"/home/user/file", "/", DriveType::Fixed, false},
        {"/tmp/x", "/tmp", DriveType::Ram, false},
        {"/tmpfile", "/", DriveType::Fixed, false},  // a prefix of the name is not a mount
        {"/media/usb stick/a", "/media/usb stick", DriveType::Removable, true},
        {"/media/cd/a", "/media/cd", DriveType::CdRom, false},
        {"/net/home/a", "/net/home", DriveType::Remote, false},
        {"/tmp/inner/deeper", "/tmp/inner", DriveType::Fixed, false},
    };
    for (const Case& c : cases) {
        SystemDrives::Mount mount;
        // The deepest mount wins: /tmp/inner/deeper lies under /, /tmp and /tmp/inner, and the
        // last is chosen.
        ASSERT_TRUE(SystemDrives::FindMount(mountinfo, c.path, mount)) << c.path;
        EXPECT_EQ(mount.point, c.point) << c.path;
        EXPECT_EQ(SystemDrives::TypeOf(mount, c.removable), c.type) << c.path;
    }
}

TEST(SystemDrives, ThisMachine) {
    SystemDrives drives;
    TempDir d;
    EXPECT_NE(drives.Type(d.path()), DriveType::Missing);
    EXPECT_EQ(drives.Type(d / "no" / "such" / "folder"), DriveType::Missing);
    EXPECT_EQ(DriveTypeName(drives.Type(d / "none")), "does not exist");
    EXPECT_GT(drives.FreeSpace(d.path()), 0);
    // -1 keeps a folder that does not exist apart from a full disk, which would give 0.
    EXPECT_EQ(drives.FreeSpace(d / "none"), -1);
    EXPECT_FALSE(drives.Root(d.path()).empty());
}

}  // namespace
}  // namespace zarnik
