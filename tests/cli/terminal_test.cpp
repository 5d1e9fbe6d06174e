// SPDX-License-Identifier: MIT
// zarnik-cli as a terminal program: help, version, bad usage, "--", size suffixes and the
// French texts, each with its exit code and the stream that carries the text; and the
// progress line, drawn on a terminal only.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct CliRun {
    int code;
    std::string out, err;
};

std::string Tr(const char* key, int language = 0) {
    TranslationTable t(MainTableWords());
    t.SetActiveLanguage(language);
    return t.Translate(key);
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        std::string data(100000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<char>((i * 7919) >> 3);
        }
        WriteFile(dir / "REPORT.DOC", data);
        WriteFile(dir / "-x", data);
    }
    // Runs zarnik-cli in the test's folder, stdin closed, stdout and stderr captured.
    CliRun Exec(const std::string& args) {
        test::ProcessOptions options;
        options.workDir = dir.path();
        options.tmpDir = "tmp";
        const test::ProcessResult run = test::RunCli(args, options);
        return {run.exitCode, run.out, run.err};
    }
    // Runs zarnik-cli on a pseudo-terminal; what the terminal showed, both streams mixed.
    std::string OnTerminal(const std::string& args) {
        test::ProcessOptions options;
        options.workDir = dir.path();
        options.mergeErrors = true;
        const test::ProcessResult run =
            test::RunShell("script -qfec \"TMPDIR=tmp '" + kCli + "' " + args + "\" /dev/null", options);
        EXPECT_EQ(run.exitCode, 0) << args;
        return run.out;
    }

    const std::string kCli = std::string(ZARNIK_BIN_DIR) + "/zarnik-cli";
    TempDir dir;
};

enum class Stream { None, Out, Err };

TEST_F(Terminal, InvocationsTheirExitCodesAndStreams) {
    struct Case {
        std::string args;
        int code;
        Stream stream;     // the one stream with text; the other stays empty
        std::string text;  // a part of that text
    };
    const std::string version = std::string("zarnik-cli 1.5\nzlib ") + zlibVersion() + "\n";
    std::vector<Case> cases = {
        {"--version", 0, Stream::Out, version},
        {"--help", 0, Stream::Out, "usage: zarnik-cli COMMAND"},
        {"", 2, Stream::Err, "usage: zarnik-cli COMMAND"},
        {"frobnicate", 2, Stream::Err, "usage: zarnik-cli COMMAND"},
        // A bad value prints the usage of its own command.
        {"split REPORT.DOC --size 1.5M", 2, Stream::Err, "usage: zarnik-cli split"},
        {"split REPORT.DOC --size", 2, Stream::Err, "usage: zarnik-cli split"},
        {"rebuild a --lang de", 2, Stream::Err, "usage: zarnik-cli rebuild"},
        {"compare a b c", 2, Stream::Err, "usage: zarnik-cli compare"},
        // "--" ends the options: a source named -x.
        {"split -x --size 60000", 2, Stream::Err, "unknown option '-x'"},
        {"split --size 60000 -- -x", 0, Stream::Out, Tr("SplitOK") + "\n"},
        {"info -- -x.1", 0, Stream::Out, "original size: 100000"},
        {"split --size 60000 -- REPORT.DOC --overwrite", 2, Stream::Err, "only one SOURCE"},
        // Sizes: K, M and G count in powers of 1024, the named sizes keep their meaning.
        {"split REPORT.DOC --size 64K", 0, Stream::Out, Tr("SplitOK") + "\n"},
        {"split REPORT.DOC --size 58k", 1, Stream::Err, Tr("BitTooSmall") + "60000 "},
        {"split REPORT.DOC --size 25M", 1, Stream::Err, Tr("FileSmallerThanPortion")},
        {"split REPORT.DOC --size 1G", 1, Stream::Err, Tr("FileSmallerThanPortion")},
        {"split REPORT.DOC --size 720K", 1, Stream::Err, Tr("FileSmallerThanPortion")},
        // French, for results and errors alike; the clash notice is a sentence of the table.
        {"split REPORT.DOC --size 64K --lang fr", 1, Stream::Err,
         "REPORT.DOC.1" + Tr("CliFileExists", 1) + "\n"},
        {"split REPORT.DOC --size 64K --lang fr --overwrite --quiet", 0, Stream::Out,
         Tr("SplitOK", 1) + "\n"},
        {"rebuild REPORT.DOC.1 --output copy --lang fr", 0, Stream::Out, Tr("RebuildOK", 1) + "\n"},
        {"rebuild REPORT.DOC.1 --output copy", 1, Stream::Err, "copy" + Tr("CliFileExists") + "\n"},
        {"compare REPORT.DOC copy --lang fr", 0, Stream::Out, Tr("CompareSame", 1) + "\n"},
        // A compare of a set says its verdict and nothing of the rebuild on the way.
        {"compare REPORT.DOC.2 --quiet", 0, Stream::Out, Tr("CompareSame") + "\n"},
        {"verify REPORT.DOC.2 --lang fr", 0, Stream::Out, Tr("VerifyPortionsRead", 1) + "1, 2\n"},
        {"info missing --lang fr", 1, Stream::Err, Tr("UnableOpenRead", 1) + "\n"},
        {"list . --lang=fr", 0, Stream::Out, "REPORT.DOC.1\t"},
        {"search tmp", 1, Stream::Err, Tr("NoFilesFound") + "\n"},
    };
    for (const char* command :
         {"split", "info", "rebuild", "compare", "list", "search", "verify", "repair"}) {
        const std::string usage = std::string("usage: zarnik-cli ") + command;
        cases.push_back({std::string(command) + " --help", 0, Stream::Out, usage});
        cases.push_back({std::string(command) + " -h", 0, Stream::Out, usage});
        cases.push_back({std::string(command) + " --version", 0, Stream::Out, version});
        cases.push_back({std::string(command) + " --bogus", 2, Stream::Err, usage});
        cases.push_back({std::string(command), 2, Stream::Err, usage});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        const std::string& carrier = c.stream == Stream::Out ? r.out : r.err;
        const std::string& other = c.stream == Stream::Out ? r.err : r.out;
        EXPECT_NE(carrier.find(c.text), std::string::npos) << carrier;
        EXPECT_EQ(other, "");
    }
    EXPECT_EQ(fs::file_size(dir / "REPORT.DOC.1"), 65536u);
    EXPECT_TRUE(fs::exists(dir / "-x.2"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// A failure whose message leaves out the file and the reason gets them on lines of their own,
// where the program knows them; a message that names the file gets the reason alone.
TEST_F(Terminal, FailuresNameTheFileAndTheSystemsReason) {
    fs::create_directory(dir / "gap");
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --dest gap --quiet").code, 0);
    fs::remove(dir / "gap/REPORT.DOC.2");
    const std::string missing = std::strerror(ENOENT);
    const struct {
        std::string args;
        std::string err;  // all of stderr
    } cases[] = {
        {"split missing --size 60000",
         Tr("UnableOpenRead") + "\n  File: " + (dir / "missing").string() + "\n  Reason: " + missing + "\n"},
        {"split missing --size 60000 --lang fr", Tr("UnableOpenRead", 1) +
                                                     "\n  Fichier : " + (dir / "missing").string() +
                                                     "\n  Raison : " + missing + "\n"},
        {"info missing.1", Tr("UnableOpenRead") + "\n  File: missing.1\n  Reason: " + missing + "\n"},
        {"rebuild missing.1", Tr("UnableOpenRead") + "\n  File: ./missing.1\n  Reason: " + missing + "\n"},
        // A portion that is not there is no failure of the system's: the set ends too early, in
        // the last portion there is, as a verify says it.
        {"rebuild gap/REPORT.DOC.1 --output rebuilt --quiet", Tr("VerifyNoEnd") + "gap/REPORT.DOC.1\n"},
        {"rebuild gap/REPORT.DOC.1 --output rebuilt --quiet --lang fr",
         Tr("VerifyNoEnd", 1) + "gap/REPORT.DOC.1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(fs::exists(dir / "rebuilt"));
}

// A result that cannot be written fails its command, as a lost result should: stdout on a full
// device, or closed from the start (no file the program opens may take its place).
TEST_F(Terminal, ResultsThatCannotBeWrittenFailTheCommand) {
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --quiet").code, 0);
    ASSERT_EQ(Exec("rebuild REPORT.DOC.1 --output copy --quiet").code, 0);
    const std::string commands[] = {"--version",
                                    "--help",
                                    "info REPORT.DOC.1",
                                    "verify REPORT.DOC.1 --quiet",
                                    "compare REPORT.DOC copy --quiet",
                                    "compare REPORT.DOC.1 --quiet",
                                    "list .",
                                    "search .",
                                    "split REPORT.DOC --size 60000 --overwrite --quiet",
                                    "split REPORT.DOC --size 60000 --overwrite --quiet --checksum",
                                    "rebuild REPORT.DOC.1 --output copy --overwrite --quiet"};
    for (const bool closed : {false, true}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(command + (closed ? " with stdout closed" : " >/dev/full"));
            test::ProcessOptions options;
            options.workDir = dir.path();
            options.tmpDir = "tmp";
            options.closeOutput = closed;
            options.outputFile = closed ? "" : "/dev/full";
            const test::ProcessResult run = test::RunCli(command, options);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, std::string("zarnik-cli: write error: ") +
                                   std::strerror(closed ? EBADF : ENOSPC) + "\n");
        }
    }
    // Nothing meant for stdout went into a file.
    EXPECT_EQ(Exec("verify REPORT.DOC.1 --quiet").code, 0);
    EXPECT_TRUE(ReadFile(dir / "copy") == ReadFile(dir / "REPORT.DOC"));
    const CliRun untouched = Exec("compare REPORT.DOC.1 --quiet");
    EXPECT_EQ(untouched.code, 0);
    EXPECT_EQ(untouched.out, Tr("CompareSame") + "\n");
    // Bad usage says nothing on stdout: it keeps its own exit code, with no write error.
    test::ProcessOptions options;
    options.workDir = dir.path();
    options.closeOutput = true;
    const test::ProcessResult usage = test::RunCli("info", options);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err.find("write error"), std::string::npos) << usage.err;
}

// On a terminal a long command draws a progress line on stderr and clears it at the end;
// --quiet, or a stderr that is not a terminal, shows none.
TEST_F(Terminal, ProgressLineOnlyOnATerminal) {
    if (test::RunShell("command -v script").exitCode != 0) {
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    }
    for (const std::string command :
         {"split REPORT.DOC --size 60000 --overwrite", "verify REPORT.DOC.1",
          "rebuild REPORT.DOC.1 --output copy --overwrite", "compare REPORT.DOC copy"}) {
        SCOPED_TRACE(command);
        const std::string shown = OnTerminal(command);
        const std::size_t percent = shown.find("%  ");
        EXPECT_NE(percent, std::string::npos) << shown;
        EXPECT_NE(shown.find('B', percent), std::string::npos) << shown;
        // The last line drawn is cleared before the command's own message.
        const std::size_t cleared = shown.find("\r\x1b[K");
        EXPECT_NE(cleared, std::string::npos) << shown;
        EXPECT_LT(percent, cleared);
        EXPECT_EQ(shown.find('%', cleared), std::string::npos) << shown;

        EXPECT_EQ(OnTerminal(command + " --quiet").find('\x1b'), std::string::npos);
        const CliRun r = Exec(command);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace zarnik
