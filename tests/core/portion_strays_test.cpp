// SPDX-License-Identifier: MIT
// The portions numbered after a set's last, as a verify and a rebuild both name them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/verify/verify_engine.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

TEST(PortionStrays, NumbersAfterTheLastOfThisSetOnly) {
    TempDir dir;
    for (const char* name : {"v.1", "v.2", "v.3", "v.5", "v.40", "V.7", "v.08", "v.9.bak", "w.6"}) {
        WriteFile(dir / name, "x");
    }
    fs::create_directory(dir / "v.6");
    const struct {
        const char* name;
        std::int64_t last;
        bool removable;
        std::vector<std::int64_t> shown;
    } cases[] = {
        // Anything under a later portion's name counts, a folder too; another letter case, a
        // leading zero or a longer name is not this set's.
        {"after the third", 3, false, {5, 6, 40}},
        {"after the sixth", 6, false, {40}},
        {"after the last there is", 40, false, {}},
        {"after the second: the third is a stray too", 2, false, {3, 5, 6, 40}},
        // Only the next disk's name is there to see; anything under it counts.
        {"removable, the next is there", 2, true, {3}},
        {"removable, the next is missing", 3, true, {}},
        {"removable, a folder under the next name", 5, true, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PortionNumbers strays = StraysAfter(dir.path(), "v.", c.last, c.removable);
        EXPECT_EQ(strays.shown, c.shown);
        EXPECT_EQ(strays.count, static_cast<std::int64_t>(c.shown.size()));
    }
}

// Many strays: the first few are named, all are counted, and nothing is sized by a number.
TEST(PortionStrays, ManyAreCountedNotListed) {
    TempDir dir;
    for (int n = 1; n <= 14; ++n) {
        WriteFile(dir / ("v." + std::to_string(n)), "x");
    }
    WriteFile(dir / "v.99999999999", "x");
    const PortionNumbers strays = StraysAfter(dir.path(), "v.", 2, false);
    EXPECT_EQ(strays.shown, (std::vector<std::int64_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(strays.count, 13);
}

}  // namespace
}  // namespace zarnik::test
