// SPDX-License-Identifier: MIT
#include "core/io/temp_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

TEST(TempFile, WithoutANameNothingIsEverInTheFolder) {
    TempDir dir;
    {
        TempFile file;
        ASSERT_TRUE(file.Create(dir.path()));
        File writer = file.Duplicate();
        ASSERT_TRUE(writer.Write("rebuilt", 7));
        ASSERT_TRUE(writer.Close());
        // The data lives on through the object's own descriptor, and its path reaches it.
        EXPECT_EQ(ReadFile(file.Path()), "rebuilt");
        EXPECT_TRUE(file.HiddenName().empty());
        EXPECT_EQ(file.Path().parent_path(), "/proc/self/fd");
        EXPECT_EQ(fs::path(ShownPath(file.Path())).parent_path(), dir.path());
        EXPECT_TRUE(test::FolderNames(dir.path()).empty());
    }
    EXPECT_TRUE(test::FolderNames(dir.path()).empty());
}

// A recovery file or a repaired portion waits under a name that says what it is.
TEST(TempFile, AHiddenNameTellsItsProcessAndGoesWithTheObject) {
    for (const auto& [label, prefix] :
         {std::pair{TempLabel::Plain, ".ZAR"}, std::pair{TempLabel::Recovery, ".zarnik-recovery-"}}) {
        SCOPED_TRACE(prefix);
        TempDir dir;
        {
            TempFile file;
            ASSERT_TRUE(file.Create(dir.path(), TempNaming::Hidden, label));
            EXPECT_EQ(file.HiddenName().rfind(prefix, 0), 0u) << file.HiddenName();
            long pid = 0;
            ASSERT_TRUE(IsTemporaryName(file.HiddenName(), pid)) << file.HiddenName();
            EXPECT_EQ(pid, ::getpid());
            EXPECT_EQ(file.Path(), dir / file.HiddenName());
            EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{file.HiddenName()});
            // Locked while it is open, so that no other run takes it for a leftover.
            const int other = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(other, 0);
            EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
            ::close(other);
        }
        EXPECT_TRUE(test::FolderNames(dir.path()).empty());
    }
}

TEST(TempFile, NamesOfTemporaryFiles) {
    struct Row {
        const char* name;
        bool temporary;
        long pid;
    };
    const Row rows[] = {
        {".ZAR123-abcDE9", true, 123},
        {".ZAR1-000100", true, 1},
        {".ZAR123-abcde", false, 0},
        {".ZAR123-abcdefg", false, 0},
        {".ZAR-abcdef", false, 0},
        {".ZAR0-abcdef", false, 0},
        {".ZARabcdef", false, 0},
        {"ZAR123-abcdef", false, 0},
        {".ZAR123_abcdef", false, 0},
        {".ZAR123-abc.ef", false, 0},
        {".ZAR12345678901-abcdef", false, 0},
        {".zarnik-recovery-123-abcDE9", true, 123},
        {".zarnik-recovery-4194304-000100", true, 4194304},
        {".zarnik-recovery-q1w2e3r4t5", false, 0},  // an older run's, which no pid names
        {".zarnik-recovery-1234567890", false, 0},
        {".zarnik-recovery123-abcdef", false, 0},
        {".zarnik-recovery--abcdef", false, 0},
        {".ZARNIK-RECOVERY-123-abcdef", false, 0},
        {"zarnik-recovery-123-abcdef", false, 0},
    };
    for (const Row& row : rows) {
        long pid = 0;
        EXPECT_EQ(IsTemporaryName(row.name, pid), row.temporary) << row.name;
        if (row.temporary) {
            EXPECT_EQ(pid, row.pid) << row.name;
        }
    }
}

// A run removes the hidden files of runs that are gone, and nothing else: not a file whose
// process is alive, not one still locked (its maker may be another system's process), not
// other names, not a folder.
TEST(TempFile, ACreationRemovesTheLeftoversOfDeadRuns) {
    TempDir dir;
    const std::string dead = ".ZAR" + std::to_string(test::EndedProcess()) + "-abcdef";
    const std::string deadLocked = ".ZAR" + std::to_string(test::EndedProcess()) + "-locked";
    const std::string deadFolder = ".ZAR" + std::to_string(test::EndedProcess()) + "-folder";
    const std::string alive = ".ZAR" + std::to_string(::getppid()) + "-abcdef";
    const std::string old = ".ZARq1w2e3";
    const std::string deadRecovery = ".zarnik-recovery-" + std::to_string(test::EndedProcess()) + "-abcdef";
    const std::string aliveRecovery = ".zarnik-recovery-" + std::to_string(::getppid()) + "-abcdef";
    for (const std::string& name :
         {dead, deadLocked, alive, old, deadRecovery, aliveRecovery, std::string("REPORT.DOC")}) {
        WriteFile(dir / name, "x");
    }
    fs::create_directory(dir / deadFolder);
    const int lock = ::open((dir / deadLocked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    TempFile file;
    ASSERT_TRUE(file.Create(dir.path()));
    std::vector<std::string> kept = {deadLocked, deadFolder, alive, old, aliveRecovery, "REPORT.DOC"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(test::FolderNames(dir.path()), kept);
    ::close(lock);
}

TEST(TempFile, AFolderThatTakesNoFileSaysWhy) {
    TempDir dir;
    TempFile file;
    EXPECT_FALSE(file.Create(dir / "missing"));
    EXPECT_EQ(file.Error(), ENOENT);
    // Nobody, root included, creates a file in /proc.
    for (const TempNaming naming : {TempNaming::UnnamedWherePossible, TempNaming::Hidden}) {
        EXPECT_FALSE(file.Create("/proc/self", naming));
        EXPECT_NE(file.Error(), 0);
    }
}

TEST(TempFile, UmaskIsReadWithoutChangingIt) {
    const mode_t before = ::umask(027);
    EXPECT_EQ(CurrentUmask(), 027u);
    EXPECT_EQ(::umask(before), 027u);
}

}  // namespace
}  // namespace zarnik::test
