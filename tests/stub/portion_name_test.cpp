// SPDX-License-Identifier: MIT
// Which names are portions of a set, as Zarnik tells them and as the self-rebuilder tells
// them before it writes the rebuilt file: the self-rebuilder is a program of its own with its
// own copy of the rule, so one table of names runs through both. Its source is compiled in
// here as its Linux program, with its main() under another name.

#define STUB_COMPRESSED 0
#define STUB_FRENCH 0
#define STUB_SIZE 16384
#define main ZarnikStubMain
#include "../../stub/rebuilder.cpp"
#undef main

#include <gtest/gtest.h>

#include "core/format.h"
#include "portion_name_cases.h"

namespace {

TEST(PortionNames, ZarnikAndTheSelfRebuilderAgree) {
    for (const zarnik::test::PortionNameCase& c : zarnik::test::kPortionNameCases) {
        EXPECT_EQ(zarnik::ParsePortionName(c.name, c.base).value_or(0), c.number) << c.name;
        EXPECT_EQ(PortionNumberIn(c.name, c.base), c.number) << c.name;
    }
}

}  // namespace
