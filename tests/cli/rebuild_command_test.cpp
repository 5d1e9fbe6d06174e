// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/format/sha256.h"
#include "lang/translation_table.h"
#include "process_runner.h"
#include "split_sets.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

struct CliRun {
    int rc = -1;
    std::string out;
};

// Runs zarnik-cli with `arguments` (already quoted), TMPDIR pointing at `tmp`, no terminal.
// `out` holds stdout, and the messages of stderr too with `messages`.
CliRun Cli(const std::string& arguments, const fs::path& tmp, bool messages = false) {
    test::ProcessOptions options;
    options.tmpDir = tmp;
    options.mergeErrors = messages;
    const test::ProcessResult run = test::RunCli(arguments, options);
    return {run.exitCode, run.out};
}

std::string Q(const fs::path& p) {
    return '\'' + p.string() + '\'';
}

std::string Tr(std::string_view key, int language = 0) {
    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(language);
    return table.Translate(key);
}

std::string Text(std::string_view key, int language = 0) {
    return Tr(key, language) + "\n";
}

class RebuildCommand : public ::testing::Test {
protected:
    void SetUp() override {
        original = std::string(70000, 'r');
        for (std::size_t i = 0; i < original.size(); i += 7) {
            original[i] = static_cast<char>(i);
        }
        WriteFile(src / "REPORT.DOC", original);
        MakeSet((src / "REPORT.DOC").string());
    }
    void MakeSet(const std::string& storedPath) {
        test::WriteStoredSet(set.path(), "REPORT.DOC", storedPath, original, {30000});
    }
    TempDir set, src, dest, tmp;
    std::string original;
};

TEST_F(RebuildCommand, RebuildsWhereAsked) {
    const CliRun r = Cli("rebuild " + Q(set / "REPORT.DOC.2"), tmp.path(), true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, Text("RebuildOK"));
    EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original);

    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --dest " + Q(dest.path()), tmp.path()).rc, 0);
    EXPECT_TRUE(ReadFile(dest / "REPORT.DOC") == original);

    const CliRun fr =
        Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --output " + Q(dest / "other") + " --lang fr",
            tmp.path(), true);
    EXPECT_EQ(fr.rc, 0);
    EXPECT_EQ(fr.out, Text("RebuildOK", 1));
    EXPECT_TRUE(ReadFile(dest / "other") == original);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(RebuildCommand, AClashCancelsUnlessOverwriting) {
    WriteFile(dest / "REPORT.DOC", "keep");
    const std::string args = "rebuild " + Q(set / "REPORT.DOC.1") + " --dest " + Q(dest.path());
    EXPECT_EQ(Cli(args, tmp.path()).rc, 2);
    EXPECT_EQ(ReadFile(dest / "REPORT.DOC"), "keep");
    EXPECT_EQ(Cli(args + " --overwrite", tmp.path()).rc, 0);
    EXPECT_TRUE(ReadFile(dest / "REPORT.DOC") == original);
}

TEST_F(RebuildCommand, NeverWritesOverAPortionOrOutsideItsFolder) {
    // A header that names a portion of the set, or a path that climbs out of the folder.
    MakeSet("C:\\DATA\\REPORT.DOC.2");
    const std::string portion2 = ReadFile(set / "REPORT.DOC.2");
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --overwrite", tmp.path()).rc, 2);
    EXPECT_EQ(ReadFile(set / "REPORT.DOC.2"), portion2);

    MakeSet("/x/..");
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1"), tmp.path()).rc, 0);
    EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original);
}

// An output that is one of the set's own portions, whether standard output was opened on it or
// a name leads to it, is refused in words that name the portion, and the portion is untouched.
TEST_F(RebuildCommand, AnOutputThatIsAPortionIsRefusedByItsName) {
    fs::create_hard_link(set / "REPORT.DOC.2", dest / "hard");
    fs::create_symlink(set / "REPORT.DOC.1", dest / "soft");
    const std::string cli = test::ShellQuoted(std::string(ZARNIK_BIN_DIR) + "/zarnik-cli");
    const std::string first = Q(set / "REPORT.DOC.1");
    struct Case {
        const char* name;
        std::string line;  // a shell line
        const char* portion;
        int language;
    };
    const Case cases[] = {
        {"stdout appended to a portion", cli + " rebuild -o - " + first + " >> " + Q(set / "REPORT.DOC.2"),
         "REPORT.DOC.2", 0},
        {"stdout appended to the first portion, in French",
         cli + " --lang fr rebuild -o - " + first + " >> " + Q(set / "REPORT.DOC.1"), "REPORT.DOC.1", 1},
        {"stdout onto a hard link of a portion", cli + " rebuild -o - " + first + " 1<> " + Q(dest / "hard"),
         "REPORT.DOC.2", 0},
        {"a name of the set", cli + " rebuild " + first + " -o " + Q(set / "REPORT.DOC.2") + " --overwrite",
         "REPORT.DOC.2", 0},
        {"a name of the set in other letters", cli + " rebuild " + first + " -o " + Q(set / "report.doc.2"),
         "report.doc.2", 0},
        {"a link to the first portion",
         cli + " rebuild " + first + " -o " + Q(dest / "soft") + " --overwrite", "REPORT.DOC.1", 0},
        {"a hard link of a portion", cli + " rebuild " + first + " -o " + Q(dest / "hard") + " --overwrite",
         "REPORT.DOC.2", 0},
    };
    const std::string one = ReadFile(set / "REPORT.DOC.1");
    const std::string two = ReadFile(set / "REPORT.DOC.2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcessOptions options;
        options.tmpDir = tmp.path();
        const test::ProcessResult r = test::RunShell(c.line, options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "zarnik-cli: " + Tr("OutputIsPortion1", c.language) + c.portion +
                             Tr("OutputIsPortion2", c.language) + "\n");
        EXPECT_EQ(ReadFile(set / "REPORT.DOC.1"), one);
        EXPECT_EQ(ReadFile(set / "REPORT.DOC.2"), two);
        EXPECT_FALSE(fs::exists(set / "REPORT.DOC"));
        EXPECT_FALSE(fs::exists(set / "report.doc.2"));
    }
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// A dangling link under the stored name is a name clash, not a way to create a file elsewhere.
TEST_F(RebuildCommand, ADanglingLinkUnderTheStoredNameIsAClash) {
    fs::create_symlink(dest / "planted", set / "REPORT.DOC");
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1"), tmp.path()).rc, 2);
    EXPECT_FALSE(fs::exists(dest / "planted"));
    EXPECT_TRUE(fs::is_symlink(set / "REPORT.DOC"));
}

// A stored path is untrusted text: its control characters reach the terminal written out.
TEST_F(RebuildCommand, NamesFromHeadersReachTheTerminalEscaped) {
    MakeSet("/x/evil\x1b[2J\nname\xc2\x9b");
    const std::string shown = "evil\\x1B[2J\\nname\\u009B";
    for (const std::string command : {"info", "list"}) {
        SCOPED_TRACE(command);
        const fs::path what = command == "info" ? set / "REPORT.DOC.1" : set.path();
        const CliRun r = Cli(command + " " + Q(what), tmp.path());
        EXPECT_EQ(r.rc, 0);
        EXPECT_NE(r.out.find(shown), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
    }
    // The rebuilt file takes the name's bytes; the clash notice about it shows them written out.
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1"), tmp.path()).rc, 0);
    EXPECT_TRUE(ReadFile(set / "evil\x1b[2J\nname\xc2\x9b") == original);
    const CliRun clash = Cli("rebuild " + Q(set / "REPORT.DOC.1"), tmp.path(), true);
    EXPECT_EQ(clash.rc, 2);
    EXPECT_EQ(clash.out, "zarnik-cli: " + (set / shown).string() + Text("CliFileExists") +
                             "zarnik-cli: " + Text("Cancelled"));
}

// A name made on Linux may hold a backslash or a colon: the rebuilt file keeps it, and a file
// named after what follows them is no clash and stays as it was.
TEST_F(RebuildCommand, NamesMadeOnLinuxKeepTheirBackslashesAndColons) {
    for (const std::string name : {"back\\slash.txt", "C:colon.txt", "a:b\\c:d"}) {
        SCOPED_TRACE(name);
        MakeSet((src / name).string());
        const CliRun info = Cli("info " + Q(set / "REPORT.DOC.1"), tmp.path());
        EXPECT_NE(info.out.find("stored path: " + (src / name).string() + "\n"), std::string::npos)
            << info.out;
        const CliRun list = Cli("list " + Q(set.path()), tmp.path());
        EXPECT_NE(list.out.find("\t" + name + "\t70"), std::string::npos) << list.out;

        for (const std::string other : {"slash.txt", "colon.txt", "d"}) {
            WriteFile(dest / other, "unrelated");
        }
        const CliRun r =
            Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --dest " + Q(dest.path()) + " --overwrite",
                tmp.path(), true);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.out, Text("RebuildOK"));
        EXPECT_TRUE(ReadFile(dest / name) == original);
        for (const std::string other : {"slash.txt", "colon.txt", "d"}) {
            EXPECT_EQ(ReadFile(dest / other), "unrelated") << other;
        }
        fs::remove(dest / name);
    }
}

TEST_F(RebuildCommand, FailuresAndBadUsage) {
    EXPECT_EQ(Cli("rebuild " + Q(set / "OTHER.1"), tmp.path()).rc, 2);
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --output /dev/full", tmp.path()).rc, 2);
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_EQ(Cli("rebuild", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("rebuild a b", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("rebuild a --dest x --output y", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("rebuild a --lang de", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("rebuild a --bogus", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("compare", tmp.path()).rc, 2);
    EXPECT_EQ(Cli("compare a b c", tmp.path()).rc, 2);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(RebuildCommand, CompareTwoFiles) {
    WriteFile(dest / "a", "same");
    WriteFile(dest / "b", "same");
    WriteFile(dest / "c", "diff");
    CliRun r = Cli("compare " + Q(dest / "a") + " " + Q(dest / "b"), tmp.path());
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, Text("CompareSame"));
    r = Cli("compare " + Q(dest / "a") + " " + Q(dest / "c") + " --lang fr", tmp.path());
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, Text("CompareDifferent", 1));
    // A file that cannot be read is trouble, not a difference: said on stderr, status 2.
    r = Cli("compare " + Q(dest / "missing") + " " + Q(dest / "a"), tmp.path());
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
}

TEST_F(RebuildCommand, CompareASplitSetWithItsOriginal) {
    // The verdict is all a compare says: the rebuild on its way is no result of its own.
    CliRun r = Cli("compare " + Q(set / "REPORT.DOC.2"), tmp.path(), true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, Text("CompareSame"));
    EXPECT_TRUE(fs::is_empty(tmp.path()));

    WriteFile(src / "REPORT.DOC", original + "x");
    r = Cli("compare " + Q(set / "REPORT.DOC.1"), tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    // Where: the byte the original has beyond the set's data, counted from 1.
    EXPECT_EQ(r.out, Text("CompareDifferent") + "First difference at byte 70001.\n");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    std::string changed = original;
    changed[0] = 'x';
    WriteFile(src / "REPORT.DOC", changed);
    r = Cli("compare " + Q(set / "REPORT.DOC.1") + " --lang fr", tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, Text("CompareDifferent", 1) + "Première différence à l'octet 1.\n");

    // Without its original, or without a portion, a set cannot be compared: trouble, status 2.
    fs::remove(src / "REPORT.DOC");
    r = Cli("compare " + Q(set / "REPORT.DOC.1"), tmp.path());
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(tmp.path()));

    // A set that fails to rebuild leaves nothing behind either; one that lacks a portion is
    // damaged: status 1, as its verify says (its original back in place, so that the set is
    // what is at fault).
    WriteFile(src / "REPORT.DOC", original);
    fs::remove(set / "REPORT.DOC.2");
    EXPECT_EQ(Cli("compare " + Q(set / "REPORT.DOC.1"), tmp.path()).rc, 1);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// A set's portions match its first portion's name exactly: a set whose name differs only in
// letter case lends it no portion, neither a missing middle one nor a missing first one.
TEST_F(RebuildCommand, ASetInAnotherLetterCaseLendsNoPortion) {
    test::WriteStoredSet(set.path(), "REPORT.DOC", (src / "REPORT.DOC").string(), original, {20000, 20000});
    test::WriteStoredSet(set.path(), "Report.doc", (src / "Report.doc").string(), std::string(70000, 'o'),
                         {20000, 20000});
    fs::remove(set / "REPORT.DOC.2");
    CliRun r = Cli("rebuild " + Q(set / "REPORT.DOC.3") + " --dest " + Q(dest.path()), tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "zarnik-cli: " + Tr("VerifyGap") + "2\n");
    EXPECT_FALSE(fs::exists(dest / "REPORT.DOC"));

    fs::remove(set / "REPORT.DOC.1");
    r = Cli("rebuild " + Q(set / "REPORT.DOC.3") + " --dest " + Q(dest.path()), tmp.path(), true);
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.out.starts_with("zarnik-cli: " + Text("FirstPortionMissingOpen"))) << r.out;
    EXPECT_NE(r.out.find((set / "REPORT.DOC.1").string()), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(dest.path()));
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// A header whose size is beyond what the portions can hold is a damaged header, not a full
// destination.
TEST_F(RebuildCommand, AHeaderSizeBeyondThePortionsIsADamagedHeader) {
    test::WriteSet(set.path(), "REPORT.DOC.1", "REPORT.DOC.",
                   MakeSplitHeader("/x/REPORT.DOC", std::int64_t{1} << 50, false), original, {30000});
    const CliRun r =
        Cli("rebuild " + Q(set / "REPORT.DOC.2") + " --dest " + Q(dest.path()), tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "zarnik-cli: " + Text("HeaderSizeBeyond"));
    EXPECT_TRUE(fs::is_empty(dest.path()));
}

// A checksum file left beside an intact set by an earlier split: the rebuild stops, names the
// file and the option that goes on, and --ignore-checksum goes on. One that cannot be read is
// never taken for no checksum file, by rebuild and compare alike.
TEST_F(RebuildCommand, AChecksumFileThatDoesNotFitIsNamedAndCanBeIgnored) {
    const fs::path sums = set / "REPORT.DOC.sha256";
    const std::string hex(64, 'e');
    const auto message = [&](const char* key) {
        return "zarnik-cli: " + Tr(key) + Tr("ChecksumFileLabel") + sums.string();
    };
    const std::string option = Text("ChecksumGoOnOption");
    WriteFile(sums, hex + "  REPORT.DOC.1\n" + hex + "  REPORT.DOC.2\n# " + hex + "  REPORT.DOC\n");
    const std::string rebuild = "rebuild " + Q(set / "REPORT.DOC.1") + " --dest " + Q(dest.path());
    CliRun r = Cli(rebuild, tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, message("ChecksumRebuiltDiffers") + option);
    EXPECT_TRUE(fs::is_empty(dest.path()));
    r = Cli(rebuild + " --ignore-checksum", tmp.path(), true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, Text("RebuildOK"));
    EXPECT_TRUE(ReadFile(dest / "REPORT.DOC") == original);

    WriteFile(sums, ReadFile(sums) + "garbage\n");
    const std::string damaged = message("VerifyChecksumFile") + Tr("ChecksumLineLabel") + "4" + option;
    fs::remove(dest / "REPORT.DOC");
    r = Cli(rebuild, tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, damaged);
    EXPECT_TRUE(fs::is_empty(dest.path()));
    r = Cli("compare " + Q(set / "REPORT.DOC.1"), tmp.path(), true);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, damaged);
    r = Cli("compare " + Q(set / "REPORT.DOC.1") + " --ignore-checksum", tmp.path(), true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find(Text("CompareSame")), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_empty(tmp.path()));

    // The way on is in each command's help.
    for (const char* command : {"rebuild", "compare", "verify"}) {
        EXPECT_NE(Cli(std::string(command) + " --help", tmp.path()).out.find("--ignore-checksum"),
                  std::string::npos)
            << command;
    }
}

// Ctrl+C during a rebuild cancels it: the rebuilt copy of a comparison and a partial output
// are removed, not left behind by a killed process. Portion 2 is a pipe, so the interrupt
// arrives, without any timing, while the command waits for the portion's data.
TEST_F(RebuildCommand, InterruptCancelsAndLeavesNothingBehind) {
    // A command killed by the interrupt must fail this test, not end it with a broken pipe.
    ::signal(SIGPIPE, SIG_IGN);
    for (const char* command : {"compare", "rebuild"}) {
        SCOPED_TRACE(command);
        fs::remove(set / "REPORT.DOC.2");
        ASSERT_EQ(::mkfifo((set / "REPORT.DOC.2").c_str(), 0600), 0);
        test::ProcessOptions options;
        options.tmpDir = tmp.path();
        options.capture = false;
        test::ChildProcess child(
            {std::string(ZARNIK_BIN_DIR) + "/zarnik-cli", command, (set / "REPORT.DOC.1").string()}, options);
        ASSERT_TRUE(child.Started());
        // Opening the pipe for writing returns once the command has opened it for reading.
        const int pipe = ::open((set / "REPORT.DOC.2").c_str(), O_WRONLY);
        ASSERT_GE(pipe, 0);
        child.Signal(SIGINT);
        const std::string rest = original.substr(30000) + std::string(kEndMarker);
        // The command may take the interrupt as soon as the pipe is open, before it reads the
        // portion; the write then finds no reader, which is as good an outcome.
        const ssize_t written = ::write(pipe, rest.data(), rest.size());
        static_cast<void>(written);
        ::close(pipe);
        const int status = child.WaitEnd(-1);
        EXPECT_TRUE(WIFEXITED(status));
        // The command reads no pipe as a portion: whether its refusal or the interrupt comes
        // first, a rebuild gives no file and no verdict (2); compare too, or it calls a set whose
        // portion is no file damaged (1).
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::string(command) == "compare") {
            EXPECT_TRUE(code == 1 || code == 2) << code;
        } else {
            EXPECT_EQ(code, 2);
        }
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        EXPECT_FALSE(fs::exists(set / "REPORT.DOC"));
    }
}

// The bytes of the output that process `pid` is writing in `folder`: a file it has open there
// (one without a name shows as "FOLDER/#INODE (deleted)"), or a file there that is not in
// `before`; -1 while there is none.
std::int64_t OutputBytes(pid_t pid, const fs::path& folder, const std::vector<std::string>& before) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    struct stat st {};
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.parent_path() == real && ::stat(entry.path().c_str(), &st) == 0) {
            return st.st_size;
        }
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (std::find(before.begin(), before.end(), name) == before.end() &&
            ::lstat(entry.path().c_str(), &st) == 0) {
            return st.st_size;
        }
    }
    return -1;
}

// The position of the open file `path` in process `pid`, -1 while it has none open.
std::int64_t OpenFilePosition(pid_t pid, const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    const std::string proc = "/proc/" + std::to_string(pid);
    for (const auto& entry : fs::directory_iterator(proc + "/fd", ec)) {
        if (fs::read_symlink(entry.path(), ec) != real || ec) {
            continue;
        }
        const std::string info = ReadFile(fs::path(proc) / "fdinfo" / entry.path().filename());
        if (info.rfind("pos:", 0) == 0) {
            return std::stoll(info.substr(4));
        }
    }
    return -1;
}

// kill -9 while a rebuild has its output written but not yet placed leaves nothing: that file
// has no name; a compare writes nothing at all. The command is held there, without any timing,
// by a result it cannot print (its error stream, or its standard output, is full): a rebuild's
// checksum file that disagrees, a compare's verdict once it has read the whole original.
TEST_F(RebuildCommand, KilledMidRebuildLeavesNothingBehind) {
    // The set's own portion lines, and an original's line that the rebuilt data does not match.
    ChecksumList list;
    for (const char* name : {"REPORT.DOC.1", "REPORT.DOC.2"}) {
        list.portions.push_back({Sha256::Of(ReadFile(set / name)), name});
    }
    list.original = ChecksumEntry{std::string(64, '0'), "REPORT.DOC"};
    ASSERT_TRUE(WriteChecksumFile(set / "REPORT.DOC.sha256", list));
    WriteFile(dest / "REPORT.DOC", "the user's own");
    for (const char* command : {"rebuild", "compare"}) {
        SCOPED_TRACE(command);
        const bool rebuild = std::string(command) == "rebuild";
        const fs::path written = rebuild ? dest.path() : tmp.path();
        const std::vector<std::string> before = test::FolderNames(written);
        const std::vector<std::string> setBefore = test::FolderNames(set.path());
        std::vector<std::string> argv = {std::string(ZARNIK_BIN_DIR) + "/zarnik-cli", command,
                                         (set / "REPORT.DOC.1").string(), "--quiet"};
        if (rebuild) {
            argv.insert(argv.end(), {"--output", (dest / "REPORT.DOC").string(), "--overwrite"});
        } else {
            // An original one byte longer: the verdict "different" is printed even with --quiet.
            WriteFile(src / "REPORT.DOC", original + "x");
        }
        const test::FullPipe errors(src / "errors");
        ASSERT_TRUE(errors.Ready());
        const test::FullPipe output(src / "output");
        ASSERT_TRUE(output.Ready());
        test::ProcessOptions options;
        options.tmpDir = tmp.path();
        options.capture = false;
        options.errorFile = errors.path();
        if (!rebuild) {
            options.outputFile = output.path();
        }
        test::ChildProcess child(argv, options);
        ASSERT_TRUE(child.Started());
        // Watched until its output holds the whole rebuilt data, or the compare has read the
        // whole original (a run that ends first fails).
        const auto isHeld = [&] {
            return rebuild ? OutputBytes(child.Pid(), written, before) ==
                                 static_cast<std::int64_t>(original.size())
                           : OpenFilePosition(child.Pid(), src / "REPORT.DOC") ==
                                 static_cast<std::int64_t>(original.size() + 1);
        };
        bool held = false;
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!held && status == -1 && std::chrono::steady_clock::now() < deadline) {
            held = isHeld();
            status = held ? -1 : child.WaitEnd(0);
        }
        ASSERT_TRUE(held) << "the command was never seen holding its output";
        child.Signal(SIGKILL);
        status = child.WaitEnd(-1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(test::FolderNames(written), before);
        EXPECT_EQ(test::FolderNames(set.path()), setBefore);
        EXPECT_EQ(ReadFile(dest / "REPORT.DOC"), "the user's own");
    }
}

// Where a hidden temporary file was left (a file system without unnamed files, a killed run),
// the next rebuild into the folder removes it once its process is gone, and only then.
TEST_F(RebuildCommand, ARebuildRemovesTheLeftoversOfDeadRuns) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    const std::string dead = ".ZAR" + std::to_string(pid) + "-abcdef";
    const std::string alive = ".ZAR" + std::to_string(::getpid()) + "-abcdef";
    WriteFile(dest / dead, std::string(100000, 'x'));
    WriteFile(dest / alive, "x");
    EXPECT_EQ(Cli("rebuild " + Q(set / "REPORT.DOC.1") + " --dest " + Q(dest.path()), tmp.path()).rc, 0);
    EXPECT_EQ(test::FolderNames(dest.path()), (std::vector<std::string>{alive, "REPORT.DOC"}));
}

}  // namespace
}  // namespace zarnik
