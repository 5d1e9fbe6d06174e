// SPDX-License-Identifier: MIT
// The recovery files and repaired portions wait for their names as the portions do, and what a
// killed run left of them goes with the next run into the folder once its process is gone.

#include "core/recovery/pending_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "noise.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// A free name only while it is free, a file to replace only while it is still under the name;
// whatever else holds it stays. Unnamed or under its hidden name, the file leaves nothing else
// in the folder, and its descriptor stays open for the record of what was written.
TEST(PendingFile, TakesAFreeNameOrReplacesOnlyTheFileItWasGiven) {
    enum class Occupant { None, Other, Given, GivenButReplacedSince };
    struct Row {
        const char* name;
        Occupant occupant;
        PlaceResult placed;
        const char* left;
    };
    const Row rows[] = {
        {"a free name", Occupant::None, PlaceResult::Yes, "new"},
        {"a name held by another file", Occupant::Other, PlaceResult::NameTaken, "other"},
        {"the file it was given", Occupant::Given, PlaceResult::Yes, "new"},
        {"the given name, holding another file since", Occupant::GivenButReplacedSince,
         PlaceResult::NameTaken, "saved since"},
    };
    for (const auto& [naming, namingName] : {std::pair{TempNaming::UnnamedWherePossible, "unnamed"},
                                             std::pair{TempNaming::Hidden, "hidden name"}}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + namingName);
            const TempDir dir;
            std::optional<FileIdentity> given;
            if (row.occupant != Occupant::None) {
                WriteFile(dir / "NAME.3", "other");
            }
            if (row.occupant == Occupant::Given || row.occupant == Occupant::GivenButReplacedSince) {
                given = IdentityAt(dir / "NAME.3");
            }
            recovery::PendingFile file;
            ASSERT_TRUE(file.Create(dir.path(), 0640, naming));
            ASSERT_TRUE(file.WriteAt("new", 3, 0));
            if (naming == TempNaming::Hidden) {
                const std::vector<std::string> names = test::FolderNames(dir.path());
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) {
                    long pid = 0;
                    return name.rfind(".zarnik-recovery-", 0) == 0 && IsTemporaryName(name, pid) &&
                           pid == ::getpid();
                }));
            }
            if (row.occupant == Occupant::GivenButReplacedSince) {
                WriteFile(dir / "saving", "saved since");
                fs::rename(dir / "saving", dir / "NAME.3");
            }
            EXPECT_EQ(file.Place("NAME.3", given, true), row.placed);
            EXPECT_EQ(ReadFile(dir / "NAME.3"), row.left);
            EXPECT_GE(file.Descriptor(), 0);
            if (row.placed == PlaceResult::Yes) {
                EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"NAME.3"});
                EXPECT_EQ(fs::status(dir / "NAME.3").permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            }
            file = recovery::PendingFile();
            EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"NAME.3"});
        }
    }
}

// A run killed before it named its recovery files or repaired portions leaves them under hidden
// names as large as a portion. The next split with recovery data into the folder, or the next
// repair there (even one with nothing to repair), removes those whose process is gone, and
// never one of a process still running.
TEST(PendingFile, TheNextRunRemovesTheLeftoversOfDeadRunsOnly) {
    struct Row {
        const char* name;
        bool splitFirst;
        const char* removed;  // a portion removed before the command; empty: none
        std::vector<std::string> command;
    };
    const Row rows[] = {
        {"a split with recovery data", false, "", {"split", "R.BIN", "--size", "100000", "--recovery", "2p"}},
        {"a repair", true, "R.BIN.2", {"repair", "R.BIN.1"}},
        {"a repair with nothing to do", true, "", {"repair", "R.BIN.1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir dir;
        WriteFile(dir / "R.BIN", Noise(350000, 3));
        ProcessOptions options;
        options.workDir = dir.path();
        const std::string cli = std::string(ZARNIK_BIN_DIR) + "/zarnik-cli";
        if (row.splitFirst) {
            const ProcessResult split = RunProcess(
                {cli, "split", "R.BIN", "--size", "100000", "--recovery", "2p", "--quiet"}, options);
            ASSERT_EQ(split.exitCode, 0) << split.err;
        }
        if (*row.removed != '\0') {
            ASSERT_TRUE(fs::remove(dir / row.removed));
        }
        const std::string dead = ".zarnik-recovery-" + std::to_string(test::EndedProcess()) + "-k9Zq2X";
        const std::string alive = ".zarnik-recovery-" + std::to_string(::getpid()) + "-k9Zq2X";
        WriteFile(dir / dead, Noise(100000, 4));
        WriteFile(dir / alive, Noise(100000, 5));
        std::vector<std::string> argv = {cli};
        argv.insert(argv.end(), row.command.begin(), row.command.end());
        argv.push_back("--quiet");
        const ProcessResult run = RunProcess(argv, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(fs::exists(dir / dead));
        EXPECT_TRUE(fs::exists(dir / alive));
        for (const std::string& name : test::FolderNames(dir.path())) {
            EXPECT_TRUE(name == alive || name.rfind("R.BIN", 0) == 0) << name;
        }
    }
}

}  // namespace
}  // namespace zarnik::test
