// SPDX-License-Identifier: MIT
// zarnik-cli run by root into another user's folder: a file it replaces keeps its owner and
// never gets wider permissions; a new file is root's, with the first portion's permission bits
// under the umask. Everything is set on the open file before it takes its name, so that no
// link swapped in under the name can lend another file's mode or owner. Skipped unless root.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "process_runner.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

TEST(RootOutputs, AReplacedFileKeepsItsOwnerAndNeverWidens) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user 'nobody' here";
    }
    TempDir set, home;
    const std::string original = std::string(90000, 'o') + std::string(10000, 'p');
    WriteStoredSet(set.path(), "REPORT.DOC", "/x/REPORT.DOC", original, {60000});
    ::chmod((set / "REPORT.DOC.1").c_str(), 0644);
    ASSERT_EQ(::chown(home.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ::chmod(home.path().c_str(), 0755);
    const mode_t umask = ::umask(022);

    struct Row {
        const char* name;
        mode_t existing;  // 0: no file there
        mode_t after;
    };
    const Row rows[] = {
        {"the user's private file", 0600, 0600},
        {"a file others may read", 0640, 0640},
        {"a file anyone may write", 0666, 0644},
        {"a new file", 0, 0644},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path output = home / "REPORT.DOC";
        fs::remove(output);
        if (row.existing != 0) {
            WriteFile(output, "the user's own");
            ASSERT_EQ(::chown(output.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ::chmod(output.c_str(), row.existing);
        }
        const ProcessResult r = RunProcess({std::string(ZARNIK_BIN_DIR) + "/zarnik-cli", "rebuild",
                                            (set / "REPORT.DOC.1").string(), "--output", output.string(),
                                            "--overwrite", "--quiet"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(ReadFile(output) == original);
        struct stat st {};
        ASSERT_EQ(::lstat(output.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, row.after);
        EXPECT_EQ(st.st_uid, row.existing != 0 ? nobody->pw_uid : 0u);
        EXPECT_EQ(st.st_gid, row.existing != 0 ? nobody->pw_gid : 0u);
        EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
    }
    ::umask(umask);
}

}  // namespace
}  // namespace zarnik::test
