// SPDX-License-Identifier: MIT
// zarnik-cli as a terminal program: help, version, bad usage, "--", size suffixes and the
// French texts, each with its exit code and the stream that carries the text; and the
// progress line, drawn on a terminal only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/translation_table.h"
#include "process_runner.h"
#include "system_reason.h"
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
    // The locale is English unless `environment` says otherwise.
    CliRun Exec(const std::string& args, const std::vector<std::string>& environment = {}) {
        test::ProcessOptions options;
        options.workDir = dir.path();
        options.tmpDir = "tmp";
        options.environment = {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
        options.environment.insert(options.environment.end(), environment.begin(), environment.end());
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
        {"--help", 0, Stream::Out, "Usage: zarnik-cli [OPTION]... COMMAND [ARGUMENT]...\n"},
        {"", 2, Stream::Err, "zarnik-cli: missing command\nTry 'zarnik-cli --help' for more information.\n"},
        {"frobnicate", 2, Stream::Err, "zarnik-cli: unknown command 'frobnicate'\nTry 'zarnik-cli --help'"},
        // A bad value points to the help of its own command.
        {"split REPORT.DOC --size 1.5M", 2, Stream::Err,
         "zarnik-cli: unknown portion size '1.5M'\nTry 'zarnik-cli split --help' for more information.\n"},
        {"split REPORT.DOC --size", 2, Stream::Err,
         "option '--size' requires an argument\nTry 'zarnik-cli split"},
        {"rebuild a --lang de", 2, Stream::Err, "unknown language 'de' (en or fr)\nTry 'zarnik-cli rebuild"},
        {"compare a b c", 2, Stream::Err, "extra operand 'c'\nTry 'zarnik-cli compare --help'"},
        // "--" ends the options: a source named -x.
        {"split -x --size 60000", 2, Stream::Err, "zarnik-cli: invalid option -- 'x'\n"},
        {"split --size 60000 -- -x", 0, Stream::Out, Tr("SplitOK") + "\n"},
        {"info -- -x.1", 0, Stream::Out, "original size: 100000"},
        {"split --size 60000 -- REPORT.DOC --overwrite", 2, Stream::Err, "extra operand '--overwrite'"},
        // Sizes: K, M and G count in powers of 1024, the named sizes keep their meaning.
        {"split REPORT.DOC --size 64K", 0, Stream::Out, Tr("SplitOK") + "\n"},
        {"split REPORT.DOC --size 58k", 2, Stream::Err, Tr("BitTooSmall") + "60000 "},
        {"split REPORT.DOC --size 25M", 2, Stream::Err, Tr("FileSmallerThanPortion")},
        {"split REPORT.DOC --size 1G", 2, Stream::Err, Tr("FileSmallerThanPortion")},
        {"split REPORT.DOC --size 720K", 2, Stream::Err, Tr("FileSmallerThanPortion")},
        // French, for results and errors alike; the clash notice is a sentence of the table.
        {"split REPORT.DOC --size 64K --lang fr", 2, Stream::Err,
         "REPORT.DOC.1" + Tr("CliFileExists", 1) + "\n"},
        {"split REPORT.DOC --size 64K --lang fr --overwrite", 0, Stream::Out, Tr("SplitOK", 1) + "\n"},
        {"rebuild REPORT.DOC.1 --output copy --lang fr", 0, Stream::Out, Tr("RebuildOK", 1) + "\n"},
        {"rebuild REPORT.DOC.1 --output copy", 2, Stream::Err, "copy" + Tr("CliFileExists") + "\n"},
        {"compare REPORT.DOC copy --lang fr", 0, Stream::Out, Tr("CompareSame", 1) + "\n"},
        // A compare of a set says its verdict and nothing of the rebuild on the way.
        {"compare REPORT.DOC.2", 0, Stream::Out, Tr("CompareSame") + "\n"},
        {"verify REPORT.DOC.2 --lang fr", 0, Stream::Out, Tr("VerifyPortionsRead", 1) + "1, 2\n"},
        {"info missing --lang fr", 2, Stream::Err, Tr("UnableOpenRead", 1) + "\n"},
        {"list . --lang=fr", 0, Stream::Out, "REPORT.DOC.1\t"},
        {"search tmp", 1, Stream::Err, Tr("NoFilesFound") + "\n"},
    };
    for (const char* command :
         {"split", "info", "rebuild", "compare", "list", "search", "verify", "repair"}) {
        const std::string usage = std::string("Usage: zarnik-cli ") + command + " [OPTION]...";
        const std::string tryHelp =
            std::string("\nTry 'zarnik-cli ") + command + " --help' for more information.\n";
        cases.push_back({std::string(command) + " --help", 0, Stream::Out, usage});
        cases.push_back({std::string(command) + " -h", 0, Stream::Out, usage});
        cases.push_back({std::string(command) + " --version", 0, Stream::Out, version});
        cases.push_back({std::string(command) + " --bogus", 2, Stream::Err,
                         "zarnik-cli: unrecognized option '--bogus'" + tryHelp});
        cases.push_back({std::string(command), 2, Stream::Err, "zarnik-cli: missing operand: "});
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
    // A portion left after the end of the set, from an older, longer one.
    fs::create_directory(dir / "stray");
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --dest stray --quiet").code, 0);
    fs::copy_file(dir / "stray/REPORT.DOC.2", dir / "stray/REPORT.DOC.4");
    const std::string missing = std::strerror(ENOENT);
    const struct {
        std::string args;
        int code;         // 2 for a file the system would not open, 1 for a damaged set
        std::string err;  // all of stderr
    } cases[] = {
        {"split missing --size 60000", 2,
         "zarnik-cli: " + Tr("SourceMissing") + "\n  File: " + (dir / "missing").string() +
             "\n  Reason: " + missing + "\n"},
        {"split missing --size 60000 --lang fr", 2,
         "zarnik-cli: " + Tr("SourceMissing", 1) + "\n  Fichier : " + (dir / "missing").string() +
             "\n  Raison : " + test::FrenchReason(ENOENT) + "\n"},
        {"info missing.1", 2,
         "zarnik-cli: " + Tr("UnableOpenRead") + "\n  File: missing.1\n  Reason: " + missing + "\n"},
        {"rebuild missing.1", 2,
         "zarnik-cli: " + Tr("FirstPortionMissingOpen") + "\n  File: ./missing.1\n  Reason: " + missing +
             "\n"},
        // A portion that is not there is no failure of the system's: the set ends too early, in
        // the last portion there is, as a verify says it.
        {"rebuild gap/REPORT.DOC.1 --output rebuilt --quiet", 1,
         "zarnik-cli: " + Tr("VerifyNoEnd") + "gap/REPORT.DOC.1\n"},
        {"rebuild gap/REPORT.DOC.1 --output rebuilt --quiet --lang fr", 1,
         "zarnik-cli: " + Tr("VerifyNoEnd", 1) + "gap/REPORT.DOC.1\n"},
        // Portions after the one that ends the set are named as a verify names them, and the
        // rebuilt data is not used: the set may really be longer.
        {"rebuild stray/REPORT.DOC.1 --output rebuilt --quiet", 1,
         "zarnik-cli: " + Tr("VerifyStray") + "4\n"},
        {"rebuild stray/REPORT.DOC.4 --output rebuilt --quiet --lang fr", 1,
         "zarnik-cli: " + Tr("VerifyStray", 1) + "4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(fs::exists(dir / "rebuilt"));
    // A verify says the same of the set, and so does a compare, which cannot compare it: the set
    // is damaged (1).
    const CliRun verify = Exec("verify stray/REPORT.DOC.1");
    EXPECT_EQ(verify.code, 1);
    EXPECT_TRUE(verify.out.ends_with("\n" + Tr("VerifyStray") + "4\n")) << verify.out;
    const CliRun compare = Exec("compare stray/REPORT.DOC.1");
    EXPECT_EQ(compare.code, 1);
    EXPECT_EQ(compare.err, "zarnik-cli: " + Tr("VerifyStray") + "4\n");
    EXPECT_EQ(ReadFile(dir / "stray/REPORT.DOC.4"), ReadFile(dir / "stray/REPORT.DOC.2"));
    EXPECT_EQ(fs::file_size(dir / "stray/REPORT.DOC.1"), 60000u);
}

// A result that cannot be written fails its command, as a lost result should: stdout on a full
// device, or closed from the start (no file the program opens may take its place). That is
// trouble: status 2.
TEST_F(Terminal, ResultsThatCannotBeWrittenFailTheCommand) {
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --quiet").code, 0);
    ASSERT_EQ(Exec("rebuild REPORT.DOC.1 --output copy --quiet").code, 0);
    const std::string commands[] = {"--version",
                                    "--help",
                                    "info REPORT.DOC.1",
                                    "verify REPORT.DOC.1",
                                    "compare REPORT.DOC copy",
                                    "compare REPORT.DOC.1",
                                    "list .",
                                    "search .",
                                    "split REPORT.DOC --size 60000 --overwrite",
                                    "split REPORT.DOC --size 60000 --overwrite --checksum",
                                    "rebuild REPORT.DOC.1 --output copy --overwrite"};
    for (const bool closed : {false, true}) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(command + (closed ? " with stdout closed" : " >/dev/full"));
            test::ProcessOptions options;
            options.workDir = dir.path();
            options.tmpDir = "tmp";
            options.closeOutput = closed;
            options.outputFile = closed ? "" : "/dev/full";
            const test::ProcessResult run = test::RunCli(command, options);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err, std::string("zarnik-cli: write error: ") +
                                   std::strerror(closed ? EBADF : ENOSPC) + "\n");
        }
    }
    // Nothing meant for stdout went into a file.
    EXPECT_EQ(Exec("verify REPORT.DOC.1 --quiet").code, 0);
    EXPECT_TRUE(ReadFile(dir / "copy") == ReadFile(dir / "REPORT.DOC"));
    const CliRun untouched = Exec("compare REPORT.DOC.1");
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

// The forms every option takes: --opt=value and --opt value, unique abbreviations, short
// options alone and in clusters, global options before the command; and the usage errors
// of the forms that are not, each with its exit status and all of its stream.
TEST_F(Terminal, OptionForms) {
    fs::create_directory(dir / "sub");
    const std::string done = Tr("SplitOK") + "\n";
    const std::string tryHelp = "Try 'zarnik-cli split --help' for more information.\n";
    struct Case {
        std::string args;
        int code;
        std::string out;  // all of stdout
        std::string err;  // all of stderr
    };
    const Case cases[] = {
        {"split REPORT.DOC --size=64K --dest=sub --overwrite", 0, done, ""},
        {"split REPORT.DOC --size 64K --dest sub --overwrite", 0, done, ""},
        {"split -s 64K -d sub -f REPORT.DOC", 0, done, ""},
        {"split -fs64K -dsub REPORT.DOC", 0, done, ""},
        {"split --si 64K --de=sub --ov REPORT.DOC", 0, done, ""},
        {"split --compress=best -t 2 --check -fs 64K -d sub REPORT.DOC", 0,
         done + Tr("ChecksumWritten") + "REPORT.DOC.sha256\n", ""},
        {"split --self-rebuilding=linux -fs 64K -d sub REPORT.DOC", 0, done, ""},
        // Global options before the command, and after it.
        {"--quiet split -fs 64K -d sub REPORT.DOC", 0, "", ""},
        {"-q split -fs 64K -d sub REPORT.DOC", 0, "", ""},
        {"--lang=fr split -fs 64K -d sub REPORT.DOC", 0, Tr("SplitOK", 1) + "\n", ""},
        {"--lang fr --quiet verify sub/REPORT.DOC.1", 0, "", ""},
        {"--la fr split -fs 64K -d sub REPORT.DOC", 0, Tr("SplitOK", 1) + "\n", ""},
        {"split -fs 64K -d sub REPORT.DOC --lang fr", 0, Tr("SplitOK", 1) + "\n", ""},
        // Ambiguous, unknown, missing and unwanted values.
        {"split --s 64K REPORT.DOC", 2, "",
         "zarnik-cli: option '--s' is ambiguous; possibilities: '--size' '--self-rebuilding'\n" + tryHelp},
        {"rebuild --o=x sub/REPORT.DOC.1", 2, "",
         "zarnik-cli: option '--o' is ambiguous; possibilities: '--output' '--overwrite'\n"
         "Try 'zarnik-cli rebuild --help' for more information.\n"},
        {"split --bogus=1 REPORT.DOC", 2, "", "zarnik-cli: unrecognized option '--bogus=1'\n" + tryHelp},
        {"split --quiet=1 REPORT.DOC", 2, "",
         "zarnik-cli: option '--quiet' doesn't allow an argument\n" + tryHelp},
        {"split --checks=1 REPORT.DOC", 2, "",
         "zarnik-cli: option '--checksum' doesn't allow an argument\n" + tryHelp},
        {"split REPORT.DOC -s", 2, "", "zarnik-cli: option '-s' requires an argument\n" + tryHelp},
        {"split REPORT.DOC --dest", 2, "", "zarnik-cli: option '--dest' requires an argument\n" + tryHelp},
        {"split -o x REPORT.DOC", 2, "", "zarnik-cli: invalid option -- 'o'\n" + tryHelp},
        {"split -fz REPORT.DOC", 2, "", "zarnik-cli: invalid option -- 'z'\n" + tryHelp},
        {"split --self-rebuilding=mac REPORT.DOC", 2, "",
         "zarnik-cli: unknown system 'mac' for --self-rebuilding (linux or windows)\n" + tryHelp},
        {"split --output x REPORT.DOC", 2, "", "zarnik-cli: unrecognized option '--output'\n" + tryHelp},
        {"--size 64K split REPORT.DOC", 2, "",
         "zarnik-cli: unrecognized option '--size'\nTry 'zarnik-cli --help' for more information.\n"},
        {"--bogus", 2, "",
         "zarnik-cli: unrecognized option '--bogus'\nTry 'zarnik-cli --help' for more information.\n"},
        {"split REPORT.DOC --name x", 2, "",
         "zarnik-cli: --name is only for a split of standard input (SOURCE -)\n" + tryHelp},
        {"split - --name=a/b", 2, "", "zarnik-cli: --name takes a file name, not 'a/b'\n" + tryHelp},
        {"split", 2, "", "zarnik-cli: missing operand: SOURCE\n" + tryHelp},
        {"verify a b", 2, "",
         "zarnik-cli: extra operand 'b'\nTry 'zarnik-cli verify --help' for more information.\n"},
        {"rebuild a --dest=x -o y", 2, "",
         "zarnik-cli: give --dest or --output, not both\nTry 'zarnik-cli rebuild --help' for more "
         "information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(fs::file_size(dir / "sub/REPORT.DOC.1"), 65536u);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// The language: --lang, else LC_ALL, LC_MESSAGES and LANG (the first one set and not empty),
// else English; for help, usage errors and the program's messages alike.
TEST_F(Terminal, LanguageFromTheLocale) {
    const std::string english = "Usage: zarnik-cli split";
    const std::string french = "Utilisation : zarnik-cli split";
    const struct {
        std::vector<std::string> environment;
        std::string args;
        std::string text;  // the start of stdout or, with status 2, stderr
    } cases[] = {
        {{}, "split --help", english},
        {{"LANG=fr_FR.UTF-8"}, "split --help", french},
        {{"LANG=fr"}, "split --help", french},
        {{"LANG=de_DE.UTF-8"}, "split --help", english},
        {{"LC_MESSAGES=fr_FR.UTF-8"}, "split --help", french},
        {{"LC_ALL=C", "LANG=fr_FR.UTF-8"}, "split --help", english},
        {{"LC_ALL=fr_FR.UTF-8", "LANG=C"}, "split --help", french},
        {{"LC_ALL=C", "LC_MESSAGES=fr_FR.UTF-8"}, "split --help", english},
        {{"LC_MESSAGES=en_US.UTF-8", "LANG=fr_FR.UTF-8"}, "split --help", english},
        {{"LANG=fr_FR.UTF-8"}, "split --help --lang en", english},
        {{"LC_ALL=fr_FR.UTF-8"}, "--lang=en split --help", english},
        {{}, "--lang fr split --help", french},
        {{}, "split --help --lang=fr", french},
        // The language given after the bad word still says it.
        {{"LANG=fr_FR.UTF-8"},
         "split --bogus",
         "zarnik-cli: option non reconnue « --bogus »\n"
         "Utilisez « zarnik-cli split --help » pour plus d'informations.\n"},
        {{}, "split --bogus --lang fr", "zarnik-cli: option non reconnue « --bogus »\n"},
        {{"LANG=fr_FR.UTF-8"}, "--help", "Utilisation : zarnik-cli [OPTION]... COMMANDE [ARGUMENT]...\n"},
        {{"LANG=fr_FR.UTF-8"},
         "info missing",
         "zarnik-cli: " + Tr("UnableOpenRead", 1) + "\n  Fichier : missing\n"},
    };
    for (const auto& c : cases) {
        std::string environment;
        for (const std::string& e : c.environment) {
            environment += e + " ";
        }
        SCOPED_TRACE(environment + c.args);
        const CliRun r = Exec(c.args, c.environment);
        const std::string& shown = r.code == 0 ? r.out : r.err;
        EXPECT_EQ(shown.substr(0, c.text.size()), c.text) << shown;
    }
}

// Every help fits in 80 columns in both languages, says "Usage:" first, and lists every
// option the command takes.
TEST_F(Terminal, HelpWithin80Columns) {
    for (const std::string command :
         {"", "split ", "info ", "rebuild ", "compare ", "verify ", "repair ", "list ", "search "}) {
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(command + lang);
            const CliRun r = Exec(command + "--help --lang " + lang);
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.out.rfind(lang == "en" ? "Usage: " : "Utilisation : ", 0), 0u) << r.out;
            std::size_t start = 0;
            while (start < r.out.size()) {
                const std::size_t end = r.out.find('\n', start);
                const std::string line = r.out.substr(start, end - start);
                std::size_t columns = 0;
                for (const char c : line) {
                    columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
                }
                EXPECT_LE(columns, 80u) << line;
                start = end + 1;
            }
            for (const char* option : {"--lang=", "-q, --quiet", "-h, --help", "--version"}) {
                EXPECT_NE(r.out.find(option), std::string::npos) << option;
            }
        }
    }
    const CliRun split = Exec("split --help");
    for (const char* option : {"-d, --dest=DIR", "-s, --size=SIZE", "-c, --compress=LEVEL", "-t, --threads=N",
                               "--self-rebuilding[=SYSTEM]", "--checksum", "--recovery=AMOUNT", "--name=NAME",
                               "-f, --overwrite"}) {
        EXPECT_NE(split.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(Exec("rebuild --help").out.find("-o, --output=FILE"), std::string::npos);
}

// compare: 0 the same, 1 different (the verdict on stdout), 2 trouble: a file that cannot be
// read, said on stderr with the file and the reason, as cmp has it.
TEST_F(Terminal, CompareExitStatuses) {
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --quiet").code, 0);
    WriteFile(dir / "other", std::string(100000, 'o'));
    const std::string missing = std::strerror(ENOENT);
    const struct {
        std::string args;
        int code;
        std::string out, err;
    } cases[] = {
        {"compare REPORT.DOC REPORT.DOC", 0, Tr("CompareSame") + "\n", ""},
        {"compare -q REPORT.DOC REPORT.DOC", 0, "", ""},
        {"compare REPORT.DOC other", 1, Tr("CompareDifferent") + "\n", ""},
        {"compare --quiet REPORT.DOC other", 1, Tr("CompareDifferent") + "\n", ""},
        {"compare nothere REPORT.DOC", 2, "",
         "zarnik-cli: " + Tr("CompareCantOpen1") + "\n  File: nothere\n  Reason: " + missing + "\n"},
        {"compare REPORT.DOC nothere --lang fr", 2, "",
         "zarnik-cli: " + Tr("CompareCantOpen2", 1) +
             "\n  Fichier : nothere\n  Raison : " + test::FrenchReason(ENOENT) + "\n"},
        {"compare REPORT.DOC.1", 0, Tr("CompareSame") + "\n", ""},
        {"compare", 2, "",
         "zarnik-cli: missing operand: FILE1 FILE2 | PORTION\nTry 'zarnik-cli compare --help' for more "
         "information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Exec(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // A set whose original is gone cannot be compared: trouble too. One that cannot be rebuilt,
    // its last portion gone, is damaged: 1, as its verify says.
    fs::rename(dir / "REPORT.DOC", dir / "moved");
    CliRun r = Exec("compare REPORT.DOC.1");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("zarnik-cli: " + Tr("CompareCantOpen1")), std::string::npos) << r.err;
    fs::rename(dir / "moved", dir / "REPORT.DOC");
    fs::remove(dir / "REPORT.DOC.2");
    r = Exec("compare REPORT.DOC.1");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("zarnik-cli: " + Tr("VerifyNoEnd")), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// rebuild -o - writes the rebuilt data, and nothing else, on stdout; the checks after the
// data still decide the status, and a failure says that what was written is incomplete.
TEST_F(Terminal, RebuildOntoStandardOutput) {
    const std::string data = ReadFile(dir / "REPORT.DOC");
    ASSERT_EQ(Exec("split REPORT.DOC --size 60000 --checksum --quiet").code, 0);
    for (const std::string args :
         {"rebuild REPORT.DOC.1 -o -", "rebuild --output=- REPORT.DOC.2", "rebuild -qo- REPORT.DOC.1",
          "--lang fr rebuild REPORT.DOC.1 --output -"}) {
        SCOPED_TRACE(args);
        const CliRun r = Exec(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out == data) << r.out.size();
        EXPECT_EQ(r.err, "");
    }
    const std::string incomplete = "zarnik-cli: the data written to standard output is incomplete\n";
    // A portion that does not hold what the checksum file says: all the data went out first.
    std::string second = ReadFile(dir / "REPORT.DOC.2");
    second[100] = static_cast<char>(second[100] ^ 1);
    WriteFile(dir / "REPORT.DOC.2", second);
    CliRun r = Exec("rebuild REPORT.DOC.1 -o -");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.size(), data.size());
    EXPECT_NE(r.err.find("zarnik-cli: " + Tr("ChecksumRebuiltDiffers")), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with(incomplete)) << r.err;
    r = Exec("rebuild REPORT.DOC.1 -o - --lang fr");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.ends_with("zarnik-cli: les données écrites sur la sortie standard sont incomplètes\n"))
        << r.err;
    // A set that ends too early: what was written is the start of the data.
    fs::remove(dir / "REPORT.DOC.2");
    r = Exec("rebuild REPORT.DOC.1 -o - --ignore-checksum");
    EXPECT_EQ(r.code, 1);
    EXPECT_LT(r.out.size(), data.size());
    EXPECT_TRUE(data.starts_with(r.out));
    EXPECT_EQ(r.err, "zarnik-cli: " + Tr("VerifyNoEnd") + "./REPORT.DOC.1\n" + incomplete);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_FALSE(fs::exists(dir / "-"));
}

// split - keeps standard input in a file without a name in the destination, then splits it
// under --name (or "stdin"); "./-" names a file called "-".
TEST_F(Terminal, SplitStandardInput) {
    const std::string data = ReadFile(dir / "REPORT.DOC");
    fs::create_directory(dir / "sub");
    const auto shell = [this](const std::string& line) {
        test::ProcessOptions options;
        options.workDir = dir.path();
        options.tmpDir = "tmp";
        options.environment = {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
        const test::ProcessResult run = test::RunShell(line, options);
        return CliRun{run.exitCode, run.out, run.err};
    };
    const std::string cli = test::ShellQuoted(kCli);
    CliRun r = shell("cat REPORT.DOC | " + cli + " split - --size 60000 --dest sub");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Tr("SplitOK") + "\n");
    EXPECT_EQ(r.err, "");
    r = Exec("info sub/stdin.1");
    EXPECT_NE(r.out.find("stored path: " + (dir / "sub/stdin").string() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("original size: 100000\n"), std::string::npos) << r.out;
    EXPECT_TRUE(Exec("rebuild sub/stdin.1 -o -").out == data);

    r = shell(cli + " split --name=REPORT.COPY -s 60000 -c best -q - <REPORT.DOC");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    ASSERT_TRUE(fs::exists(dir / "REPORT.COPY.1"));
    r = Exec("rebuild REPORT.COPY.1 --dest sub");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadFile(dir / "sub/REPORT.COPY") == data);
    // The set holds the name given: a compare looks for the original there.
    fs::copy_file(dir / "REPORT.DOC", dir / "REPORT.COPY");
    EXPECT_EQ(Exec("compare REPORT.COPY.2").code, 0);

    // Standard input that is empty, closed or not readable makes no set, each said in its own
    // words; a missing destination takes nothing in.
    const struct {
        std::string line;
        std::string err;
    } inputs[] = {
        {cli + " split - --size 60000 </dev/null",
         "zarnik-cli: standard input is empty: there is nothing to split\n"},
        {cli + " split - --name x <&-",
         "zarnik-cli: standard input is closed: there is no data to split (give it on standard input, or "
         "name a "
         "file as SOURCE)\n"},
        {"tar c REPORT.DOC 2>/dev/null | " + cli + " split - --name x <&-",
         "zarnik-cli: standard input is closed: there is no data to split (give it on standard input, or "
         "name a "
         "file as SOURCE)\n"},
        {cli + " --lang fr split - <&-",
         "zarnik-cli: l'entrée standard est fermée : il n'y a pas de données à scinder (donnez-les sur "
         "l'entrée "
         "standard, ou nommez un fichier comme SOURCE)\n"},
        {cli + " --lang fr split - </dev/null",
         "zarnik-cli: l'entrée standard est vide : il n'y a rien à scinder\n"},
        {cli + " split - 0>REPORT.DOC.out",
         std::string("zarnik-cli: cannot read standard input: ") + std::strerror(EBADF) + "\n"},
        {cli + " split - <sub",
         std::string("zarnik-cli: cannot read standard input: ") + std::strerror(EISDIR) + "\n"},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.line);
        r = shell(input.line);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, input.err);
    }
    fs::remove(dir / "REPORT.DOC.out");
    EXPECT_FALSE(fs::exists(dir / "x.1"));
    r = shell("cat REPORT.DOC | " + cli + " split - --dest nowhere");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zarnik-cli: " + Tr("DestFolderMissing") + "\n  Folder: " + (dir / "nowhere").string() +
                         "\n  Reason: " + std::strerror(ENOENT) + "\n");
    EXPECT_FALSE(fs::exists(dir / "stdin.1"));

    // Only what is spooled in the destination stays there: the portions.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "sub")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"REPORT.COPY", "stdin.1", "stdin.2"}));

    // "./-" is a file named "-", not standard input.
    WriteFile(dir / "-", data);
    r = Exec("split ./- --size 60000 --quiet </dev/null");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "-.2"));
    EXPECT_EQ(Exec("compare ./-.1").code, 0);
    EXPECT_TRUE(Exec("rebuild -o - -- -.1").out == data);
    EXPECT_FALSE(fs::exists(dir / "stdin.1"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// A stdout that is closed fails the command with status 2 and a message. One whose reader went
// away ends it as it ends any writer of a pipe: by SIGPIPE (141 in a shell), with nothing said.
TEST_F(Terminal, ClosedStandardOutput) {
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>(i * 2654435761u >> 13);
    }
    WriteFile(dir / "BIG", big);
    ASSERT_EQ(Exec("split BIG --size 1M --quiet").code, 0);
    test::ProcessOptions options;
    options.workDir = dir.path();
    options.tmpDir = "tmp";
    options.environment = {"LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"};
    options.closeOutput = true;
    test::ProcessResult run = test::RunCli("rebuild BIG.1 -o -", options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "zarnik-cli: " + Tr("UnableWriteOut") + "\n  Reason: " + std::strerror(EBADF) +
                           "\nzarnik-cli: the data written to standard output is incomplete\n");
    run = test::RunCli("--help", options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, std::string("zarnik-cli: write error: ") + std::strerror(EBADF) + "\n");

    // The reader takes one byte and goes: the rest cannot be written.
    options.closeOutput = false;
    const std::string cli = test::ShellQuoted(kCli);
    for (const std::string command : {"rebuild BIG.1 -o -", "rebuild BIG.1 -o - --quiet",
                                      "rebuild -o - BIG.2", "--lang fr rebuild BIG.1 -o -"}) {
        SCOPED_TRACE(command);
        run = test::RunShell("{ " + cli + " " + command + " 2>err; echo $? >status; } | head -c10 >/dev/null",
                             options);
        EXPECT_EQ(ReadFile(dir / "status"), "141\n");
        EXPECT_EQ(ReadFile(dir / "err"), "");
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
    // A result line that finds no reader ends the program the same way: here the reader is gone
    // before the program starts.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"list", "."}, {"--help"}, {"info", "BIG.1"}, {"verify", "BIG.1"}, {"compare", "BIG.1"}}) {
        SCOPED_TRACE(words[0]);
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        ::close(pipe[0]);
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), words.begin(), words.end());
        std::vector<char*> args;
        for (std::string& word : argv) {
            args.push_back(word.data());
        }
        args.push_back(nullptr);
        const std::string errors = (dir / "err").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (::chdir(dir.path().c_str()) != 0 || err < 0 || ::dup2(pipe[1], STDOUT_FILENO) < 0 ||
                ::dup2(err, STDERR_FILENO) < 0) {
                ::_exit(126);
            }
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        EXPECT_EQ(ReadFile(dir / "err"), "");
    }
}

// --quiet: nothing at all when the command succeeds; failures are still said.
TEST_F(Terminal, QuietIsSilentOnSuccess) {
    for (const std::string args :
         {"split REPORT.DOC -qs 60000", "split REPORT.DOC -qfs 60000 --checksum --recovery 1p",
          "verify -q REPORT.DOC.1", "compare -q REPORT.DOC.2", "rebuild -q REPORT.DOC.1 -o copy",
          "repair -q REPORT.DOC.1", "--quiet compare REPORT.DOC copy"}) {
        SCOPED_TRACE(args);
        const CliRun r = Exec(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    fs::remove(dir / "REPORT.DOC.2");
    const CliRun r = Exec("verify -q REPORT.DOC.1");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out, "");
    EXPECT_NE(Exec("rebuild -q REPORT.DOC.1 -o copy2").err, "");
}

}  // namespace
}  // namespace zarnik
