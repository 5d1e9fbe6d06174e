// SPDX-License-Identifier: MIT
// The one way a text's marks are filled, by the terminal program, the engines and the
// recovery texts alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/text_fill.h"

namespace {

TEST(TextFill, EveryMarkTakesItsValueAndValuesAreNeverReadAgain) {
    const struct {
        const char* text;
        std::vector<std::string> values;
        const char* filled;
    } cases[] = {
        {"Try '%1 --help'.", {"zarnik-cli"}, "Try 'zarnik-cli --help'."},
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"%1 and %1 again", {"x"}, "x and x again"},
        // A value holding a mark comes out as it is: a file named "a%2b".
        {"cannot read %1: %2", {"a%2b", "denied"}, "cannot read a%2b: denied"},
        {"%1", {"%1"}, "%1"},
        // Marks without a value, and a '%' before anything else, stay.
        {"%1 of %3", {"a", "b"}, "a of %3"},
        {"100% done, %0", {"x"}, "100% done, %0"},
        {"%12 is no %1", {"v"}, "%12 is no v"},
        {"trailing %", {"v"}, "trailing %"},
        {"", {"v"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zarnik::Fill(c.text, c.values), c.filled) << c.text;
    }
}

}  // namespace
