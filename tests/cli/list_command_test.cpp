// SPDX-License-Identifier: MIT
// Runs zarnik-cli list and search as a user would, from a copy of the program placed beside
// fake stub data files (the program finds its stubs beside itself).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/format/format.h"
#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Runs list and search on folders built afresh for each test and compares their output and exit
// status, in most cases exactly. The fixture puts the program and a 300-byte stub data file in one
// folder and the sample files in another. The samples pair headers written by MakeSplitHeader,
// alone or behind 300 stub bytes, with look-alikes that carry none. Expected wording comes from a
// translation table set to the same language as the command line.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

class ListCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path built = std::filesystem::path(ZARNIK_BIN_DIR) / "zarnik-cli";
        ASSERT_TRUE(std::filesystem::exists(built)) << "build zarnik-cli first";
        m_program = m_bin / "zarnik-cli";
        std::filesystem::copy_file(built, m_program);
        // The size matters: the self-rebuilding samples below put their header right after 300
        // bytes, so changing this length alone would leave them unrecognised.
        WriteFile(m_bin / "Zarnikce.dat", std::string(300, 'S'));
    }

    // The arguments reach the shell as they stand, so callers must quote paths themselves. With
    // exec the program replaces the shell, and the exit status is its own.
    Result Run(const std::string& args) {
        const test::ProcessResult run = test::RunShell("exec " + test::ShellQuoted(m_program) + " " + args);
        return {run.exitCode, run.out, run.err};
    }

    // Single quotes keep spaces, newlines and escape bytes literal for the shell; the path must
    // not contain a single quote itself.
    static std::string Quoted(const std::filesystem::path& path) { return '\'' + path.string() + '\''; }

    TempDir m_bin;
    // Kept apart from m_bin so that the program and its stub file never show up among the results.
    TempDir m_dir;
    std::filesystem::path m_program;
    TranslationTable m_text{MainTableWords()};
};

TEST_F(ListCommandTest, ListPrintsTheBuildListsRows) {
    WriteFile(m_dir / "REPORT.DOC.1", MakeSplitHeader("C:\\DATA\\REPORT.DOC", 100000, false) + "data");
    WriteFile(m_dir / "NOTES.1", "plain");
    WriteFile(m_dir / "SELF.exe",
              std::string(300, 'S') + MakeSplitHeader("/home/ann/SELF.BIN", 1234567, true));
    // At 402 bytes this reaches past offset 300 but has no header there, so it gets no row,
    // whereas NOTES.1 is listed with a message.
    WriteFile(m_dir / "PROGRAM.exe", "MZ" + std::string(400, '\x90'));
    std::filesystem::create_directory(m_dir / "FOLDER.1");
    const std::time_t when = 1234567891;  // an odd second: shown truncated to the even one
    for (const char* name : {"REPORT.DOC.1", "NOTES.1", "SELF.exe"}) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir / name).c_str(), times, 0), 0);
    }
    const std::time_t shown = when - 1;
    std::tm local{};
    ASSERT_NE(::localtime_r(&shown, &local), nullptr);
    char date[32];
    // Formatted in local time, so the expected text follows the time zone of the machine running
    // the test.
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    const std::string d = date;

    const std::pair<std::string, int> cases[] = {
        {"", 0}, {" --lang en", 0}, {" --lang fr", 1}, {" --lang=fr", 1}};
    for (const auto& [flag, language] : cases) {
        SCOPED_TRACE(flag);
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const std::string sep = m_text.Translate("CommaSeparator");
        const Result r = Run("list " + Quoted(m_dir.path()) + flag);
        EXPECT_EQ(r.code, 0) << r.err;
        // The whole output is compared, so a row for PROGRAM.exe or FOLDER.1 would fail. Sizes are
        // the original's from the header, not the file's own: 1234567 is shown as 1, 234 and 567
        // joined by the language's separator.
        EXPECT_EQ(r.out, "NOTES.1\t" + d + "\t" + m_text.Translate("NotZarnikFile") + "\n" +  //
                             "REPORT.DOC.1\t" + d + "\tREPORT.DOC\t100" + sep + "000\n" +     //
                             "SELF.exe\t" + d + "\tSELF.BIN\t1" + sep + "234" + sep + "567\n");
    }
}

TEST_F(ListCommandTest, SearchPrintsTheFirstPortionOfEverySetInTheOrderFound) {
    const std::string header = MakeSplitHeader("/home/ann/A", 100000, false) + "data";
    // A folder named like a first portion: it must be searched, not printed.
    std::filesystem::create_directories(m_dir / "a/X.1");
    WriteFile(m_dir / "a/X.1/IN.1", header);
    WriteFile(m_dir / "a/A.1", header);
    WriteFile(m_dir / "a/SELF.exe", std::string(300, 'S') + MakeSplitHeader("/home/ann/SELF", 1234567, true));
    WriteFile(m_dir / "a/PROGRAM.exe", "MZ" + std::string(400, '\x90'));
    WriteFile(m_dir / "b.1", "not a split file, left out");
    WriteFile(m_dir / "foo.1", ".TH FOO 1\n");
    WriteFile(m_dir / "b.2", "");
    // Leads back to the top folder; following it would report the same sets again under a/loop.
    std::filesystem::create_directory_symlink(m_dir.path(), m_dir / "a/loop");
    const Result r = Run("search " + Quoted(m_dir.path()));
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string p = m_dir.path().string();
    // IN.1 was created first yet comes last, so the order does not depend on creation.
    EXPECT_EQ(r.out, p + "/a/A.1\n" + p + "/a/SELF.exe\n" + p + "/a/X.1/IN.1\n");
}

TEST_F(ListCommandTest, SearchWithNothingFound) {
    // Empty, so it has the right ending but no bytes where a header could be.
    WriteFile(m_dir / "REPORT.DOC.exe", "");
    WriteFile(m_dir / "ls.1", ".TH LS 1\n");
    for (const int language : {0, 1}) {
        ASSERT_TRUE(m_text.SetActiveLanguage(language));
        const Result r = Run("search " + Quoted(m_dir.path()) + (language == 1 ? " --lang fr" : ""));
        // Finding nothing gives 1, distinct from the 2 for bad usage or a missing folder, and the
        // message goes to stderr so that stdout stays empty.
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "zarnik-cli: " + m_text.Translate("NoFilesFound") + "\n");
    }
}

TEST_F(ListCommandTest, BadUsageAndMissingFolder) {
    for (const char* args :
         {"list", "search", "list a b", "list --lang de .", "search . --lang", "list --bogus ."}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args).code, 2);
    }
    for (const char* command : {"list ", "search "}) {
        const Result r = Run(command + Quoted(m_dir / "missing"));
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err, "");
        // The folder's name as given, its control characters written out, and the system's
        // reason; a file is named as not a folder.
        const Result odd = Run(command + Quoted(m_dir / "new\nline\x1b[2J"));
        EXPECT_EQ(odd.code, 2);
        // The newline becomes the two characters \n and the escape byte becomes \x1B, while the
        // printable [2J after it stays unchanged.
        EXPECT_EQ(odd.err, "zarnik-cli: " + (m_dir / "new").string() +
                               "\\nline\\x1B[2J: no such folder\n  Reason: " + std::strerror(ENOENT) + "\n");
        WriteFile(m_dir / "plain", "x");
        const Result file = Run(command + Quoted(m_dir / "plain"));
        EXPECT_EQ(file.code, 2);
        EXPECT_EQ(file.err, "zarnik-cli: " + (m_dir / "plain").string() + ": not a folder\n");
    }
}

}  // namespace
}  // namespace zarnik
