// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Runs the zarnik-cli program as a separate process and checks its exit code, its two output
// streams and the files it leaves on disk. A test builds a command line as shell text, hands it to
// the fixture, and compares the returned run with texts looked up in the translation table and
// with the bytes of the portions. The fixture gives each test a fresh folder holding a
// 100,000-byte source. In the cases here exit code 0 means done and 2 means refused, cancelled or
// failed. Steps within a test build on the files of earlier steps, so their order matters.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs zarnik-cli with the given arguments, stdin closed, in a temporary folder of its own.
class Cli : public ::testing::Test {
protected:
    // The arguments are one string in shell syntax, so a path in it has to be quoted with Q. The
    // process gets "tmp" as its temporary folder, which lets a test check afterwards that nothing
    // was left there.
    CliRun Exec(const std::string& args) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        const test::ProcessResult run = test::RunCli(args, options);
        return {run.exitCode, run.out, run.err};
    }
    // The same after shell commands that set up the process (umask, limits).
    CliRun ExecAfter(const std::string& setup, const std::string& args) {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        // The setup runs in the same shell that exec then replaces, so the program inherits its
        // umask, limits and ignored signals. The program's path is quoted here, but the arguments
        // go in as they are.
        const test::ProcessResult run = test::RunShell(
            setup + "; exec " + test::ShellQuoted(std::string(ZARNIK_BIN_DIR) + "/zarnik-cli") + " " + args,
            options);
        return {run.exitCode, run.out, run.err};
    }
    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        // Looks at one level only: the folder is expected to hold plain files. The map sorts by
        // name, so two snapshots compare equal exactly when names and bytes agree.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files[entry.path().filename().string()] = ReadFile(entry.path());
        }
        return files;
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type. When stat
    // fails the test is marked as failed and the result is 0, because the struct starts zeroed.
    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
    // Googletest calls this before each test on a new fixture object, so no test sees the files of
    // another. The "tmp" folder must exist before the first run, which is given it as its
    // temporary folder.
    void SetUp() override {
        std::filesystem::create_directories(dir / "tmp");
        std::filesystem::create_directories(dir / "out");
        data = std::string(100000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            // A fixed pattern, the same on every run: byte 1 is 7919 >> 3 = 989, whose low eight
            // bits are 221. It repeats every 2048 bytes, so neighbouring portions differ in
            // content and yet the data compresses.
            data[i] = static_cast<char>((i * 7919) >> 3);
        }
        WriteFile(dir / "REPORT.DOC", data);
    }
    // Looks up the expected text by its key, so the tests hold when a wording changes. Language 0
    // matches a run without --lang and 1 matches "--lang fr". Each call makes its own table, so a
    // chosen language does not carry over to the next lookup.
    std::string Tr(const char* key, int language = 0) {
        TranslationTable t(MainTableWords());
        t.SetActiveLanguage(language);
        return t.Translate(key);
    }
    // Single quotes keep the shell from touching the path, which itself must not contain a single
    // quote.
    std::string Q(const std::filesystem::path& p) { return '\'' + p.string() + '\''; }

    TempDir dir;
    // The bytes of REPORT.DOC, kept so that a test that replaces the source can put it back.
    std::string data;
};

TEST_F(Cli, SplitsIntoTheSourceFolderAndRefusesToOverwriteWithoutBeingTold) {
    CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.1").size(), 60000u);
    const std::string second = ReadFile(dir / "REPORT.DOC.2");
    // The header sits in the first portion and counts towards its 60,000 bytes, so that much data
    // moves on to the second: 100,000 - 60,000 = 40,000, plus the header (the path's length and
    // 10), plus the 19 bytes of the end marker.
    EXPECT_EQ(second.size(), 40000u + (dir / "REPORT.DOC").string().size() + 10 + 19);

    // Only the second portion's content changes, so the refusal has to come with that file still
    // untouched. With stdin closed nobody can agree to overwriting, and the run ends as cancelled.
    WriteFile(dir / "REPORT.DOC.2", "mine");
    r = Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(Tr("Cancelled")), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "REPORT.DOC.2"), "mine");

    // The same names again, now with permission to overwrite. This run also covers compression on
    // several threads and the French success text, and it leaves the compressed set that the info
    // checks below read.
    r = Exec("split " + Q(dir / "REPORT.DOC") +
             " --size 60000 --overwrite --compress best --threads 3 --lang fr");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK", 1) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));

    r = Exec("info " + Q(dir / "REPORT.DOC.1"));
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("format: 1.5"), std::string::npos);
    EXPECT_NE(r.out.find("stored path: " + (dir / "REPORT.DOC").string()), std::string::npos);
    EXPECT_NE(r.out.find("original size: 100000"), std::string::npos);
    EXPECT_NE(r.out.find("compressed: yes"), std::string::npos);
    // The header is as long as in the plain split above: compression does not change its length.
    EXPECT_NE(r.out.find("header length: " + std::to_string((dir / "REPORT.DOC").string().size() + 10)),
              std::string::npos);
}

TEST_F(Cli, MediaSizesByNameAndANumberOfPortions) {
    // Every media size is larger than the 100,000-byte file: the name was understood.
    for (const char* name : {"fat32", "cd", "dvd", "dvd-dl", "bd", "mail"}) {
        const CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + " --size " + name);
        EXPECT_EQ(r.code, 2) << name;
        EXPECT_EQ(r.err, "zarnik-cli: " + Tr("FileSmallerThanPortion") + "\n") << name;
    }
    // With portions of at least 60,000 bytes, a 100,000-byte file makes two at most, and that 2 is
    // the number the message names.
    const std::string tooMany = "zarnik-cli: " + Tr("PartsTooMany1") + "2" + Tr("PartsTooMany2") + "\n";
    // A malformed or too small count is bad usage and gets the hint about --help. A well-formed
    // count that the file cannot fill gets the message above instead, without the hint.
    const auto BadParts = [](const std::string& value) {
        return "zarnik-cli: --parts needs a whole number of portions, 2 or more, not '" + value +
               "'\nTry 'zarnik-cli split --help' for more information.\n";
    };
    const struct {
        std::string args;
        int code;
        std::string err;  // the whole of stderr, or empty to skip
    } cases[] = {
        {" --size DVD", 2, ""},
        // Fewer than 2, or no whole number: bad usage, with or without compression.
        {" --parts 1", 2, BadParts("1")},
        {" --parts 0", 2, BadParts("0")},
        {" --parts 1 --compress best", 2, BadParts("1")},
        {" --parts -1", 2, BadParts("-1")},
        {" --parts=-1", 2, BadParts("-1")},
        {" --parts 2.5", 2, BadParts("2.5")},
        {" --parts ''", 2, BadParts("")},
        {" --parts 0 --lang fr", 2,
         "zarnik-cli: --parts demande un nombre entier de morceaux, 2 ou plus, pas « 0 »\n"
         "Utilisez « zarnik-cli split --help » pour plus d'informations.\n"},
        {" --parts 3", 2, tooMany},
        {" --parts 100000", 2, tooMany},
        {" --parts 100001 --lang fr", 2,
         "zarnik-cli: " + Tr("PartsTooMany1", 1) + "2" + Tr("PartsTooMany2", 1) + "\n"},
        {" --parts two", 2, BadParts("two")},
        {" --parts -2", 2, BadParts("-2")},
        {" --parts 2 --size 60000", 2, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err) << c.args;
        }
        // Checked after every case, since a portion left by one refusal would change what the next
        // case meets.
        EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1")) << c.args;
    }
    const CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + " --parts 2 --quiet");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string first = ReadFile(dir / "REPORT.DOC.1");
    const std::string second = ReadFile(dir / "REPORT.DOC.2");
    EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.3"));
    EXPECT_GE(first.size(), second.size());
    // An even split would give about 50,000 bytes, below the smallest portion allowed, so the
    // first portion takes at least 60,000 and the second holds the rest.
    EXPECT_GE(first.size(), 60000u);

    // N portions for plain data; compressed data, sized before its length is known, makes at
    // most N: text that deflates to almost nothing fits in one.
    std::string text;
    // Each line is 36 bytes and the digit runs from 0 to 6, so the loop stops at 11,112 lines or
    // 400,032 bytes. A third of that is about 133,000, well above the 60,000 minimum, so three
    // plain portions are possible.
    while (text.size() < 400000) {
        text += "a line of text that deflates well " + std::to_string(text.size() % 7) + "\n";
    }
    WriteFile(dir / "TEXT.TXT", text);
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const fs::path folder = dir / (compressed ? "compressed" : "plain");
        fs::create_directory(folder);
        const CliRun split = Exec("split " + Q(dir / "TEXT.TXT") + " --parts 3 --quiet --dest " + Q(folder) +
                                  (compressed ? " --compress best" : ""));
        EXPECT_EQ(split.code, 0) << split.err;
        // The third portion exists for plain data and is missing for compressed data, which ended
        // sooner. A fourth may exist in neither case.
        EXPECT_EQ(fs::exists(folder / "TEXT.TXT.3"), !compressed);
        EXPECT_FALSE(fs::exists(folder / "TEXT.TXT.4"));
        const CliRun rebuild = Exec("rebuild " + Q(folder / "TEXT.TXT.1") + " -o -");
        EXPECT_EQ(rebuild.code, 0) << rebuild.err;
        // The rebuilt file comes through stdout, so --quiet is not needed for it to match.
        // Comparing inside EXPECT_TRUE keeps a failure from printing 400,000 bytes.
        EXPECT_TRUE(rebuild.out == text);
    }
}

TEST_F(Cli, RefusalsAndBadUsage) {
    struct Case {
        std::string args;
        int code;
        std::string message;  // the whole of stderr, or empty to skip
    };
    // The pair 59999 and 60000 marks the lowest size allowed. "2K" is read as a size and then
    // found too small, whereas "2X" is not compared beyond its exit code. Without --size the
    // default portion is already larger than the 100,000-byte source, so that run is refused too.
    const Case cases[] = {
        {"split " + Q(dir / "REPORT.DOC") + " --size 59999", 2,
         "zarnik-cli: " + Tr("BitTooSmall") + "60000 " + Tr("BytesText") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 59999 --lang fr", 2,
         "zarnik-cli: " + Tr("BitTooSmall", 1) + "60000 " + Tr("BytesText", 1) + "\n"},
        {"split " + Q(dir / "NONE.DOC") + " --size 60000", 2,
         "zarnik-cli: " + Tr("SourceMissing") + "\n  File: " + (dir / "NONE.DOC").string() +
             "\n  Reason: " + std::strerror(ENOENT) + "\n"},
        {"split " + Q(dir / "REPORT.DOC"), 2, "zarnik-cli: " + Tr("FileSmallerThanPortion") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 720K", 2,
         "zarnik-cli: " + Tr("FileSmallerThanPortion") + "\n"},
        {"split", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 2K", 2,
         "zarnik-cli: " + Tr("BitTooSmall") + "60000 " + Tr("BytesText") + "\n"},
        {"split " + Q(dir / "REPORT.DOC") + " --size 2X", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --compress fast", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --lang de", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --compress best --threads 0", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --compress best --threads two", 2, ""},
        {"split " + Q(dir / "REPORT.DOC") + " --size 60000 --dest " + Q(dir / "nowhere"), 2,
         "zarnik-cli: " + Tr("DestFolderMissing") + "\n  Folder: " + (dir / "nowhere").string() +
             "\n  Reason: " + std::strerror(ENOENT) + "\n"},
        {"split --help", 0, ""},
        {"info " + Q(dir / "REPORT.DOC"), 2,
         "zarnik-cli: " + Tr("NotZarnikFile") + "\n  File: " + (dir / "REPORT.DOC").string() + "\n"},
        {"info " + Q(dir / "NONE"), 2,
         "zarnik-cli: " + Tr("UnableOpenRead") + "\n  File: " + (dir / "NONE").string() +
             "\n  Reason: " + std::strerror(ENOENT) + "\n"},
        {"info", 2, ""},
    };
    for (const Case& c : cases) {
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message) << c.args;
        }
    }
    // Nothing was written by any refusal.
    EXPECT_FALSE(std::filesystem::exists(dir / "REPORT.DOC.1"));
}

TEST_F(Cli, FirstPortionThatCannotBeCreated) {
    // A folder takes the name of the first portion. With --overwrite the run is not cancelled over
    // the existing name, so it gets as far as creating the portion, fails there, and names portion
    // 1 between the two halves of the message.
    std::filesystem::create_directories(dir / "out" / "REPORT.DOC.1");
    const CliRun r =
        Exec("split " + Q(dir / "REPORT.DOC") + " --size 60000 --dest " + Q(dir / "out") + " --overwrite");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zarnik-cli: " + Tr("UnableOpenWrite") + "1" + Tr("UnableOpenWrite2") + "\n");
}

// Three 1.44M floppies' worth and 100 bytes: the third portion fills its floppy and a fourth
// takes the rest with the end marker. The list shows the set, verify finds it whole against
// its checksum file, and it rebuilds byte for byte, also from its last portion.
TEST_F(Cli, ASetOneHundredBytesOverThreeFloppiesFitsItsFloppies) {
    const std::int64_t P = 1457664;
    std::string big(static_cast<std::size_t>(3 * P + 100), '\0');
    // A linear congruential generator with a fixed seed; the unsigned 32-bit product wraps by
    // definition. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    std::uint32_t x = 99;
    for (char& c : big) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    std::filesystem::create_directories(dir / "set");
    WriteFile(dir / "BIG.BIN", big);
    CliRun r = Exec("split " + Q(dir / "BIG.BIN") + " --size 1.44M --checksum --dest " + Q(dir / "set"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The stored path and 11 more bytes. The size 4,373,092 has seven digits, one more than
    // 100000, which fits the 10 used for REPORT.DOC above.
    const std::int64_t header =
        static_cast<std::int64_t>((dir / "BIG.BIN").string().size()) + 1 + 1 + 7 + 1 + 1;
    // The first portion gives up room to the header, so three full portions hold 3 * P - header
    // bytes of data. What remains of 3 * P + 100 is 100 + header, and the end marker adds 19.
    const std::int64_t sizes[] = {P, P, P, 100 + header + 19};
    for (int n = 1; n <= 4; ++n) {
        const auto portion = dir / "set" / ("BIG.BIN." + std::to_string(n));
        EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(portion)), sizes[n - 1]) << n;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "set" / "BIG.BIN.5"));

    r = Exec("list " + Q(dir / "set"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("BIG.BIN.1\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tBIG.BIN\t"), std::string::npos) << r.out;

    // Given only the last portion, verify has to find the other three and the checksum file beside
    // it.
    r = Exec("verify " + Q(dir / "set" / "BIG.BIN.4"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(Tr("VerifyWhole")), std::string::npos) << r.out;

    r = Exec("rebuild " + Q(dir / "set" / "BIG.BIN.4") + " --dest " + Q(dir / "out"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir / "out" / "BIG.BIN") == big);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// Without --overwrite a split never touches an older set or the person's own files under the
// set's names: the first of them is named, and the split is cancelled before it writes.
TEST_F(Cli, OlderFilesUnderTheSetsNamesStayWithoutOverwrite) {
    struct Row {
        const char* name;
        const char* older;  // options of a split that made an older set first, or none
        std::map<std::string, std::string> own;
        const char* options;
        const char* named;
    };
    // The second row has two files in the way and expects NAME.exe to be the one named. The last
    // row shows that even a plain split stops at an existing NAME.exe.
    const Row rows[] = {
        {"self-rebuilding over an older self-rebuilding set",
         " --self-rebuilding --checksum",
         {},
         " --self-rebuilding",
         "REPORT.DOC.exe"},
        {"checksum and self-rebuilding over the person's own files",
         nullptr,
         {{"REPORT.DOC.sha256", "mine"}, {"REPORT.DOC.exe", "mine too"}},
         " --checksum --self-rebuilding",
         "REPORT.DOC.exe"},
        {"the person's own checksum file",
         nullptr,
         {{"REPORT.DOC.sha256", "mine"}},
         " --checksum",
         "REPORT.DOC.sha256"},
        {"the person's own REPORT.DOC.exe, plain split",
         nullptr,
         {{"REPORT.DOC.exe", "mine"}},
         "",
         "REPORT.DOC.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for each row, since an older set or a person's file from one row would
        // block the next.
        const TempDir out;
        const std::string split = "split " + Q(dir / "REPORT.DOC") + " --size 60000 --dest " + Q(out.path());
        if (row.older != nullptr) {
            ASSERT_EQ(Exec(split + row.older).code, 0);
        }
        for (const auto& [name, bytes] : row.own) {
            WriteFile(out / name, bytes);
        }
        // Taken after the older set and the person's files are in place, so the comparison below
        // covers both.
        const auto before = Snapshot(out.path());
        // Another source under the same name: a mixed set would show.
        WriteFile(dir / "REPORT.DOC", std::string(150000, 'z'));
        const CliRun r = Exec(split + row.options);
        // Restored before any check, so the next row makes its older set from the usual source.
        WriteFile(dir / "REPORT.DOC", data);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zarnik-cli: " + (out / row.named).string() + Tr("CliFileExists") +
                             "\nzarnik-cli: " + Tr("Cancelled") + "\n");
        EXPECT_TRUE(Snapshot(out.path()) == before);
        // Beyond having unchanged bytes, the older set must still pass its own checksum file,
        // starting from its self-rebuilding portion.
        if (row.older != nullptr) {
            const CliRun verify = Exec("verify " + Q(out / "REPORT.DOC.exe") + " --quiet");
            EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
        }
    }
}

// With --overwrite the older set is replaced whole: its higher portions, its self-rebuilding
// portion and its checksum file go, and what is left is exactly the new set.
TEST_F(Cli, OverwriteLeavesExactlyTheNewSet) {
    std::filesystem::create_directories(dir / "big");
    WriteFile(dir / "big" / "REPORT.DOC", std::string(400000, 'b'));
    const std::string dest = " --size 60000 --dest " + Q(dir / "out");
    ASSERT_EQ(Exec("split " + Q(dir / "big" / "REPORT.DOC") + dest + " --self-rebuilding --checksum").code,
              0);
    // Six portions of 60,000 hold 360,000 bytes, so a 400,000-byte source needs at least seven.
    // This makes sure there are higher portions for the next split to remove.
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "REPORT.DOC.7"));

    const CliRun r = Exec("split " + Q(dir / "REPORT.DOC") + dest + " --overwrite");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK") + "\n");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(dir / "out")) {
        names.push_back(name);
    }
    // The snapshot is ordered by name, so the list can be compared directly. A leftover portion 3
    // to 7, NAME.exe or NAME.sha256 would show up as an extra name.
    EXPECT_EQ(names, (std::vector<std::string>{"REPORT.DOC.1", "REPORT.DOC.2"}));
    const CliRun verify = Exec("verify " + Q(dir / "out" / "REPORT.DOC.1"));
    EXPECT_EQ(verify.code, 0) << verify.out << verify.err;
    // The new split was made without --checksum, so verify can only call the set whole but
    // unchecked. The older checksum file would give another answer if it were still used.
    EXPECT_NE(verify.out.find(Tr("VerifyWholeUnchecked")), std::string::npos) << verify.out;
}

// A split that fails leaves none of its files: nothing that `list` would show as a set.
TEST_F(Cli, FailedSplitLeavesNoSet) {
    // With ".1" the name has 255 bytes, the usual limit for a file name on Linux; with ".10" it
    // has 256 and cannot be created. The 600,000 bytes plus header and end marker do not fit in
    // ten portions of 60,000, so portion 10 is needed.
    const std::string longName(253, 'n');
    WriteFile(dir / longName, std::string(600000, 'l'));
    WriteFile(dir / "BIG.DOC", std::string(500000, 'g'));
    struct Row {
        const char* name;
        std::string setup;
        std::string source;
        std::string size;
        std::string message;
    };
    // The ":" is a shell command that does nothing, for a row without setup. In the second row the
    // ignored XFSZ signal stays ignored across exec, so passing the limit makes the write fail
    // rather than kill the program. A 200K portion is over the limit with either block size.
    const Row rows[] = {
        {"a name too long for portion 10", ":", longName, "60000", Tr("UnableOpenWrite")},
        // Files may not grow past 100 blocks (51,200 or 102,400 bytes, as the shell counts
        // them): the first portion's data cannot all be written.
        {"a portion that cannot be written", "trap '' XFSZ; ulimit -f 100", "BIG.DOC", "200K",
         Tr("UnableWrite")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TempDir out;
        const CliRun r = ExecAfter(
            row.setup, "split " + Q(dir / row.source) + " --size " + row.size + " --dest " + Q(out.path()));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "zarnik-cli: " + row.message + "\n");
        EXPECT_TRUE(std::filesystem::is_empty(out.path()));
        const CliRun list = Exec("list " + Q(out.path()));
        // Ten characters are enough to recognise the long name; BIG.DOC is shorter, so substr
        // gives all of it.
        EXPECT_EQ(list.out.find(row.source.substr(0, 10)), std::string::npos) << list.out;
    }
}

// Portions, NAME.exe and NAME.sha256 get the source's permission bits masked by the umask;
// NAME.exe is also executable where it is readable.
TEST_F(Cli, ModesFollowTheSourceAndTheUmask) {
    struct Row {
        mode_t umask, source, portion, program;
    };
    // In the last row 0664 under umask 027 becomes 0640, and NAME.exe gains execute for owner and
    // group, who can read it: 0750. In the first, 0644 under 077 leaves 0600 and so 0700. In the
    // second the umask takes nothing away, and the source's own 0600 sets the limit.
    const Row rows[] = {{077, 0644, 0600, 0700}, {022, 0600, 0600, 0700}, {027, 0664, 0640, 0750}};
    for (const Row& row : rows) {
        SCOPED_TRACE("umask " + std::to_string(row.umask) + " source " + std::to_string(row.source));
        const TempDir out;
        ::chmod((dir / "REPORT.DOC").c_str(), row.source);
        char mask[8];
        // The shell's umask command reads octal, so the value is written with %o; the trace above
        // shows the same modes in decimal.
        std::snprintf(mask, sizeof mask, "%03o", row.umask);
        const CliRun r =
            ExecAfter(std::string("umask ") + mask, "split " + Q(dir / "REPORT.DOC") +
                                                        " --size 60000 --checksum --self-rebuilding "
                                                        "--dest " +
                                                        Q(out.path()));
        // Stops the test here on failure, since the modes below can only be read from files that
        // exist.
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ModeOf(out / "REPORT.DOC.exe"), row.program);
        EXPECT_EQ(ModeOf(out / "REPORT.DOC.2"), row.portion);
        EXPECT_EQ(ModeOf(out / "REPORT.DOC.sha256"), row.portion);
    }
    ::chmod((dir / "REPORT.DOC").c_str(), 0644);
}

}  // namespace
}  // namespace zarnik
