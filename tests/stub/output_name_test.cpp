// SPDX-License-Identifier: MIT
// The name a rebuilt file gets from the path its header stores, as Zarnik gives it and as the
// self-rebuilder gives it: the self-rebuilder is a program of its own with its own copy of the
// rule, so one table of names runs through both. Its source is compiled in here as its Linux
// program, with its main() under another name.

#define STUB_COMPRESSED 0
#define STUB_FRENCH 0
#define STUB_SIZE 16384
#define main ZarnikStubMain
#include "../../stub/rebuilder.cpp"
#undef main

#include <gtest/gtest.h>

#include <string>

#include "core/format/format.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace {

struct NameCase {
    const char* stored;  // the path as the header stores it
    const char* base;    // the portions' base name, final dot included
    const char* name;    // the rebuilt file's name
};

const NameCase kNameCases[] = {
    // Made on Linux: '\' and ':' are characters of the name.
    {"/home/u/report.doc", "x.", "report.doc"},
    {"/home/u/back\\slash.txt", "x.", "back\\slash.txt"},
    {"/home/u/C:colon.txt", "x.", "C:colon.txt"},
    {"/srv/a:b\\c", "x.", "a:b\\c"},
    // A name made here keeps its bytes, whatever their encoding.
    {"/home/u/caf\xE9.txt", "x.", "caf\xE9.txt"},
    // Made on Windows: cut at either slash and the drive's colon, and read in its code page.
    {"C:\\DATA\\REPORT.DOC", "x.", "REPORT.DOC"},
    {"c:/data/report.doc", "x.", "report.doc"},
    {"A:REPORT.DOC", "x.", "REPORT.DOC"},
    {"\\DATA\\REPORT.DOC", "x.", "REPORT.DOC"},
    {"\\\\server\\share\\REPORT.DOC", "x.", "REPORT.DOC"},
    {"C:\\DATA\\caf\xE9.txt", "x.", "caf\xC3\xA9.txt"},
    {"C:\\DATA\\\x80 \x9F.txt", "x.", "\xE2\x82\xAC \xC5\xB8.txt"},
    {"C:\\DATA\\caf\xC3\xA9.txt", "x.", "caf\xC3\xA9.txt"},
    // Neither form: only '/' separates.
    {"DATA\\REPORT.DOC", "x.", "DATA\\REPORT.DOC"},
    {"1:x", "x.", "1:x"},
    // No usable name: the portions' base name without its final dot.
    {"/home/u/..", "REPORT.DOC.", "REPORT.DOC"},
    {"/home/u/.", "REPORT.DOC.", "REPORT.DOC"},
    {"/home/u/", "REPORT.DOC.", "REPORT.DOC"},
    {"C:\\DATA\\..", "REPORT.DOC.", "REPORT.DOC"},
    {"C:\\DATA\\", "REPORT.DOC.", "REPORT.DOC"},
    {"C:", "REPORT.DOC.", "REPORT.DOC"},
    {"", "REPORT.DOC.", "REPORT.DOC"},
    {"/x/..", ".", "rebuilt"},
    {"/x/..", "", "rebuilt"},
};

TEST(OutputName, ZarnikAndTheSelfRebuilderNameTheFileAlike) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(zarnik::SafeOutputName(c.stored, c.base), c.name);
        static char name[kPathMax];
        OutputName(c.stored, c.base, name, sizeof name);
        EXPECT_EQ(std::string(name), c.name);
    }
}

// A name as both programs print it: zarnik-cli's search prints the path of a file of that name,
// the self-rebuilder's messages take it as their name.
TEST(OutputName, ZarnikAndTheSelfRebuilderShowNamesAlike) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"plain name", "plain name"},
        {"caf\xC3\xA9 back\\slash C:", "caf\xC3\xA9 back\\slash C:"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"evil\x1b[2J\x7f", "evil\\x1B[2J\\x7F"},
        {"c1\xC2\x9B", "c1\\u009B"},
        {"latin\xE9 lone\x80 cut\xE2\x82", "latin\\xE9 lone\\x80 cut\\xE2\\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(std::string(Shown(c.name)), c.shown);
        zarnik::test::TempDir dir;
        // The search lists split sets only: the file is a first portion (marker, path, size).
        const std::string firstPortion = std::string(1, '\xED') + "x\x1A" + "1\x1A" + "0x";
        zarnik::test::WriteFile(dir / (std::string(c.name) + ".1"), firstPortion);
        const zarnik::test::ProcessResult search = zarnik::test::RunProcess(
            {std::string(ZARNIK_BIN_DIR) + "/zarnik-cli", "search", dir.path().string()});
        EXPECT_EQ(search.exitCode, 0) << search.err;
        EXPECT_EQ(search.out, (dir / c.shown).string() + ".1\n");
    }
}

}  // namespace
