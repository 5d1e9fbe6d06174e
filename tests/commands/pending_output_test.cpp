// SPDX-License-Identifier: MIT
#include "commands/pending_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    // lstat looks at the name itself and does not follow a link. The mask drops the file type, so
    // 0100600 gives 0600. A failed lstat gives 0, a mode that no row expects.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What may stand under the final name when the rebuild starts, what happens to it while the
// file is written, and what the commit then does. Every case runs with a file without a name
// and with a hidden one (file systems without O_TMPFILE); nothing else is ever left behind.
TEST(PendingOutput, TakesOnlyTheNameItMay) {
    struct Row {
        const char* name;
        // Before the rebuild: what is under "OUT" (and beside it).
        std::function<void(const TempDir&)> before;
        bool agreed;  // the person agreed to replace what was there
        // While the file is written.
        std::function<void(const TempDir&)> meanwhile;
        mode_t mode;  // asked of the commit
        PlaceOutcome outcome;
        std::string after;  // the bytes under "OUT" afterwards
        mode_t afterMode;
        std::vector<std::string> names;  // the folder afterwards
    };
    const auto nothing = [](const TempDir&) {};
    const auto file = [](const char* bytes, mode_t mode) {
        return [bytes, mode](const TempDir& dir) {
            WriteFile(dir / "OUT", bytes);
            ::chmod((dir / "OUT").c_str(), mode);
        };
    };
    const Row rows[] = {
        {"free name", nothing, false, nothing, 0644, PlaceOutcome::Placed, "rebuilt", 0644, {"OUT"}},
        {"free name taken meanwhile",
         nothing,
         false,
         file("theirs", 0644),
         0644,
         PlaceOutcome::NameTaken,
         "theirs",
         0644,
         {"OUT"}},
        {"agreed file replaced",
         file("mine", 0644),
         true,
         nothing,
         0644,
         PlaceOutcome::Placed,
         "rebuilt",
         0644,
         {"OUT"}},
        {"a private file stays private",
         file("mine", 0600),
         true,
         nothing,
         0644,
         PlaceOutcome::Placed,
         "rebuilt",
         0600,
         {"OUT"}},
        {"never wider than asked",
         file("mine", 0666),
         true,
         nothing,
         0640,
         PlaceOutcome::Placed,
         "rebuilt",
         0640,
         {"OUT"}},
        {"agreed file swapped meanwhile",
         file("mine", 0644),
         true,
         [](const TempDir& dir) {
             fs::remove(dir / "OUT");
             WriteFile(dir / "OUT", "swapped in");
         },
         0644,
         PlaceOutcome::NameChanged,
         "swapped in",
         0644,
         {"OUT"}},
        {"agreed file gone meanwhile",
         file("mine", 0600),
         true,
         [](const TempDir& dir) { fs::remove(dir / "OUT"); },
         0644,
         PlaceOutcome::Placed,
         "rebuilt",
         0644,
         {"OUT"}},
        {"dangling link replaced itself",
         [](const TempDir& dir) { fs::create_symlink(dir / "nowhere", dir / "OUT"); },
         true,
         nothing,
         0644,
         PlaceOutcome::Placed,
         "rebuilt",
         0644,
         {"OUT"}},
        {"link to a file replaced itself, the file untouched",
         [](const TempDir& dir) {
             WriteFile(dir / "target", "target");
             ::chmod((dir / "target").c_str(), 0600);
             fs::create_symlink(dir / "target", dir / "OUT");
         },
         true,
         nothing,
         0644,
         PlaceOutcome::Placed,
         "rebuilt",
         0600,
         {"OUT", "target"}},
    };
    for (const TempNaming naming : {TempNaming::UnnamedWherePossible, TempNaming::Hidden}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (naming == TempNaming::Hidden ? ", hidden name" : ""));
            TempDir dir;
            row.before(dir);
            const std::optional<FileIdentity> existing = IdentityOfName(dir / "OUT");
            ASSERT_EQ(existing.has_value(), row.agreed);
            PendingOutput pending;
            ASSERT_TRUE(pending.Create(dir / "OUT", existing, naming));
            File writer = pending.Writer();
            ASSERT_TRUE(writer.Write("rebuilt", 7));
            ASSERT_TRUE(writer.Close());
            row.meanwhile(dir);
            EXPECT_EQ(pending.Commit(row.mode), row.outcome);
            pending.Discard();
            EXPECT_FALSE(fs::is_symlink(dir / "OUT"));
            EXPECT_EQ(ReadFile(dir / "OUT"), row.after);
            EXPECT_EQ(ModeOf(dir / "OUT"), row.afterMode);
            EXPECT_EQ(test::FolderNames(dir.path()), row.names);
            if (fs::exists(dir / "target")) {
                EXPECT_EQ(ReadFile(dir / "target"), "target");
            }
        }
    }
}

// An output that is never committed leaves the folder as it was.
TEST(PendingOutput, DiscardedLeavesNothing) {
    for (const TempNaming naming : {TempNaming::UnnamedWherePossible, TempNaming::Hidden}) {
        TempDir dir;
        WriteFile(dir / "OUT", "mine");
        {
            PendingOutput pending;
            ASSERT_TRUE(pending.Create(dir / "OUT", IdentityOfName(dir / "OUT"), naming));
            File writer = pending.Writer();
            ASSERT_TRUE(writer.Write("rebuilt", 7));
        }
        EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"OUT"});
        EXPECT_EQ(ReadFile(dir / "OUT"), "mine");
    }
}

}  // namespace
}  // namespace zarnik::test
