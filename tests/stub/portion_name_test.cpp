// SPDX-License-Identifier: MIT
// Which names are portions of a set, as Zarnik tells them and as the self-rebuilder tells
// them before it writes the rebuilt file, and the names under which the self-rebuilder opens
// the portions after itself: the self-rebuilder is a program of its own, built from the same
// rule with its own way of comparing a base, so one table of names runs through both. Its
// source is compiled in here as its Linux program, with its main() under another name.

#define STUB_COMPRESSED 0
#define STUB_FRENCH 0
#define STUB_SIZE 16384
#define main ZarnikStubMain
#include "../../stub/rebuilder.cpp"
#undef main

#include <gtest/gtest.h>

#include <string>

#include "core/format/format.h"
#include "portion_name_cases.h"

namespace {

TEST(PortionNames, ZarnikAndTheSelfRebuilderAgree) {
    for (const zarnik::test::PortionNameCase& c : zarnik::test::kPortionNameCases) {
        EXPECT_EQ(zarnik::ParsePortionName(c.name, c.base).value_or(0), c.number) << c.name;
        EXPECT_EQ(PortionNumberIn(c.name, c.base), c.number) << c.name;
        // The self-rebuilder opens the numbered portions after itself under the names Zarnik
        // wrote them.
        if (c.made && !zarnik::HasExeExtension(c.name)) {
            char path[kPathMax];
            ASSERT_TRUE(PortionPathIn("/media/disk/", c.base, c.number, path, sizeof path)) << c.name;
            EXPECT_EQ(std::string(path), "/media/disk/" + zarnik::PortionFileName(c.base, c.number))
                << c.name;
            EXPECT_EQ(std::string(path), std::string("/media/disk/") + c.name);
        }
    }
}

// A path that would not fit is never cut short into another file's name.
TEST(PortionNames, TheSelfRebuilderRefusesAPathTooLong) {
    char path[16];
    EXPECT_TRUE(PortionPathIn("/d/", "report.", 12, path, sizeof path));
    EXPECT_STREQ(path, "/d/report.12");
    EXPECT_FALSE(PortionPathIn("/d/", "report.doc.", 12, path, sizeof path));
}

}  // namespace
