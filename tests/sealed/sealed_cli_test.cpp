// SPDX-License-Identifier: MIT
// zarnik-cli with password-protected sets: where the password comes from (never the command
// line), pipes, recovery data that repairs without the password, and what a verify or info
// says without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lang/translation_table.h"
#include "noise.h"
#include "process_runner.h"
#include "pseudo_terminal.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Runs the built zarnik-cli as a child process in a temporary folder and judges it by its exit
// status, its output and the files it leaves. SetUp writes the source data and the password files
// first, and the tests then split into the sets folder and rebuild, verify or repair from there.
// Passwords reach the program through a file, a descriptor or a terminal. A rebuilt file compared
// with the data kept in memory is the usual proof that a set is right.
class SealedCli : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "cfg");
        fs::create_directories(dir / "sets");
        data = test::Noise(250000, 21);
        WriteFile(dir / "payroll.ods", data);
        WriteFile(dir / "pw", std::string(kPassword) + "\n");
        WriteFile(dir / "pw-bare", kPassword);
    }
    // Temporary files, configuration and working folder all lie inside the test's folder. That
    // keeps the user's own configuration out of the runs and lets a search of this one folder find
    // what the program wrote there.
    test::ProcessOptions Options() const {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        options.workDir = dir.path();
        options.environment = {"XDG_CONFIG_HOME=" + (dir / "cfg").string()};
        return options;
    }
    test::ProcessResult Cli(const std::string& args) { return test::RunCli(args, Options()); }
    test::ProcessResult Shell(const std::string& command) { return test::RunShell(command, Options()); }
    // Looks a message up by its key in the program's main table, so the tests needn't repeat its
    // wording.
    std::string Tr(const char* key) const {
        TranslationTable t(MainTableWords());
        return t.Translate(key);
    }
    // Without arguments this only gives the quoted program path, for building shell commands. The
    // overload with arguments runs the program.
    static std::string Cli() { return test::ShellQuoted(std::string(ZARNIK_BIN_DIR) + "/zarnik-cli"); }

    // Contains spaces and an ampersand, so a reader that stopped at the first word would get a
    // different password.
    static constexpr const char* kPassword = "tr0ub4dor&3 with spaces";
    TempDir dir;
    std::string data;
};

TEST_F(SealedCli, PasswordFileWithOrWithoutFinalNewline) {
    test::ProcessResult run = Cli("split payroll.ods --size=60000 -d sets --password-file=pw");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Cli("rebuild sets/payroll.ods.1 --password-file=pw-bare -o out-a");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "out-a"), data);
    // Starts from the third portion: naming any one of those tried here is enough to find the set.
    run = Cli("rebuild sets/payroll.ods.3 --password-file=pw -o out-b");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "out-b"), data);
    // Nothing under the configuration folder, nor anywhere the program wrote, holds it.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        // The files whose names begin with pw are the test's own password files and hold the text
        // on purpose. Everything else in the folder is searched.
        if (entry.is_regular_file() && entry.path().filename().string().rfind("pw", 0) != 0) {
            EXPECT_EQ(ReadFile(entry.path()).find(kPassword), std::string::npos) << entry.path();
        }
    }
}

// Each form must end with status 2 and a message that gives the reason, and must leave the sets
// folder empty.
TEST_F(SealedCli, PasswordOnTheCommandLineIsRefusedAndWhy) {
    for (const char* args :
         {"split payroll.ods -d sets --password=hunter2", "split payroll.ods -d sets --password",
          "rebuild sets/payroll.ods.1 --password=hunter2"}) {
        const test::ProcessResult run = Cli(args);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_NE(run.err.find("command line"), std::string::npos) << run.err;
        // The refusal mustn't repeat the password, because error output often ends up in logs.
        EXPECT_EQ(run.err.find("hunter2"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(dir / "sets"));
    }
}

TEST_F(SealedCli, PasswordFromADescriptorNeverShowsInTheProcessList) {
    // The program waits on its descriptor 3 (a FIFO this test holds open) while its command
    // line and environment are read as ps reads them.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading and writing doesn't block on Linux, and the shell's own opening
    // for reading then finds a writer and goes on. O_CLOEXEC keeps the write end out of the child,
    // which would otherwise hold its own input open and never see its end.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // With exec the program takes over the shell's process, so the child's process id leads to the
    // program's own entries under /proc.
    test::ChildProcess child(
        {"/bin/sh", "-c", "exec " + Cli() + " split payroll.ods --size=60000 -d sets --password-fd=3 3<fifo"},
        Options());
    ASSERT_TRUE(child.Started());
    const std::string proc = "/proc/" + std::to_string(child.Pid());
    // The shell becomes the program at its exec: until then its command line is the shell's.
    std::string cmdline;
    // Both conditions are needed: the shell's command line contains the option too, inside its -c
    // text, and only the absence of /bin/sh shows that the exec has happened.
    while (cmdline.find("--password-fd") == std::string::npos ||
           cmdline.find("/bin/sh") != std::string::npos) {
        cmdline = ReadFile(proc + "/cmdline");
        // Empty for a moment while the exec replaces the process; for good once it ended.
        if (cmdline.empty() && child.WaitEnd(0) != -1) {
            FAIL() << "the program ended before it read its password";
        }
    }
    // No newline is sent, so the password has no visible end until the descriptor is closed below.
    // The process therefore still waits while its command line and environment are read.
    ASSERT_EQ(::write(writer, kPassword, std::string_view(kPassword).size()),
              static_cast<ssize_t>(std::string_view(kPassword).size()));
    EXPECT_EQ(ReadFile(proc + "/cmdline").find(kPassword), std::string::npos);
    EXPECT_EQ(ReadFile(proc + "/environ").find(kPassword), std::string::npos);
    // Looks at the command lines of all processes, so a helper started with the password in its
    // arguments would show up too.
    const test::ProcessResult ps = test::RunShell("ps -eo args");
    EXPECT_EQ(ps.out.find(kPassword), std::string::npos);
    ::close(writer);
    // Comes after the close, since waiting for the child while the FIFO still had a writer could
    // last forever.
    const test::ProcessResult run = child.Finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::ProcessResult rebuilt = Cli("rebuild sets/payroll.ods.1 --password-file=pw-bare -o out");
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
    EXPECT_EQ(ReadFile(dir / "out"), data);
}

// Runs zarnik-cli on a terminal of its own (a pseudo-terminal) and types `lines` after the
// prompts it waits for; everything it showed, and its exit status.
std::pair<std::string, int> OnTerminal(const fs::path& workDir, const std::vector<std::string>& args,
                                       const std::vector<std::pair<std::string, std::string>>& dialogue) {
    // The arguments go in as a list, with no shell between them and the program.
    std::vector<std::string> command{std::string(ZARNIK_BIN_DIR) + "/zarnik-cli"};
    command.insert(command.end(), args.begin(), args.end());
    // The echo is off by the time each question shows: nothing typed after it is echoed or lost.
    return test::RunOnTerminal(command, workDir, dialogue, [](int terminal) {
        // Called with the terminal while a question is showing. The echo flag is read from the
        // terminal itself, which tells more than the absence of the text in the output.
        termios asked{};
        ASSERT_EQ(::tcgetattr(terminal, &asked), 0);
        EXPECT_EQ(asked.c_lflag & ECHO, 0u);
    });
}

TEST_F(SealedCli, AsksTwiceOnTheTerminalWithoutEcho) {
    const auto [shown, code] =
        OnTerminal(dir.path(), {"split", "payroll.ods", "--size=60000", "-d", "sets", "--encrypt"},
                   {{"Password: ", "typed secret\n"}, {"Password again: ", "typed secret\n"}});
    EXPECT_EQ(code, 0) << shown;
    EXPECT_EQ(shown.find("typed secret"), std::string::npos) << shown;
    // Written without a newline, so the rebuild also shows that the Enter typed at the prompt
    // didn't become part of the password.
    WriteFile(dir / "typed", "typed secret");
    const test::ProcessResult run = Cli("rebuild sets/payroll.ods.1 --password-file=typed -o out");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "out"), data);
    // Asked once to rebuild; two that differ make no set.
    const auto [rebuilt, rebuiltCode] = OnTerminal(
        dir.path(), {"rebuild", "sets/payroll.ods.1", "-o", "again"}, {{"Password: ", "typed secret\n"}});
    EXPECT_EQ(rebuiltCode, 0) << rebuilt;
    EXPECT_EQ(ReadFile(dir / "again"), data);
    fs::create_directory(dir / "other");
    const auto [differ, differCode] =
        OnTerminal(dir.path(), {"split", "payroll.ods", "-d", "other", "--encrypt"},
                   {{"Password: ", "one\n"}, {"Password again: ", "two\n"}});
    // Two different answers count as a usage error: status 2, a message that says so, and no
    // portion in the folder.
    EXPECT_EQ(differCode, 2);
    EXPECT_NE(differ.find("differ"), std::string::npos) << differ;
    EXPECT_TRUE(fs::is_empty(dir / "other"));
}

TEST_F(SealedCli, PipesInAndOut) {
    // Data from standard input has no file name, so the command gives one. With --parts=3 there
    // must be a third portion and no fourth.
    test::ProcessResult run =
        Shell("cat payroll.ods | " + Cli() +
              " split - --name=piped.bin --parts=3 --compress=fastest -d sets --password-file=pw");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir / "sets/piped.bin.3"));
    EXPECT_FALSE(fs::exists(dir / "sets/piped.bin.4"));
    // A pipeline has the status of its last command, so 0 means that cmp found the same bytes and
    // the same length. A rebuild that stopped early would give a shorter stream and fail here.
    run = Shell(Cli() + " rebuild sets/piped.bin.1 -o - --password-file=pw | cmp - payroll.ods");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A fault found after the first bytes went out: a message and a non-zero exit.
    std::string last = ReadFile(dir / "sets/piped.bin.3");
    // One bit in the middle of the last portion: the data of the first two can already have gone
    // out when the fault is met, so the exit status and the message are all that can still warn
    // the receiver.
    last[last.size() / 2] = static_cast<char>(last[last.size() / 2] ^ 1);
    WriteFile(dir / "sets/piped.bin.3", last);
    run = Cli("rebuild sets/piped.bin.1 -o - --password-file=pw");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(Tr("SealPortionDamaged")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("piped.bin.3"), std::string::npos) << run.err;
}

TEST_F(SealedCli, RecoveryRepairsWithoutThePasswordAndVerifyTellsWhatNeedsIt) {
    test::ProcessResult run =
        Cli("split payroll.ods --size=60000 -d sets --recovery=1p --checksum --password-file=pw");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An outside par2 program gets to check the files where one is installed. Elsewhere this step
    // is passed over and the rest of the test still counts.
    if (test::RunShell("command -v par2 >/dev/null").exitCode == 0) {
        run = Shell("cd sets && par2 verify payroll.ods.par2");
        EXPECT_EQ(run.exitCode, 0) << run.out;
    }
    // The checksum file names the portions only.
    const std::string sums = ReadFile(dir / "sets/payroll.ods.sha256");
    EXPECT_NE(sums.find("payroll.ods.1"), std::string::npos);
    // The space before and the newline after pin the complete name, so the lines for payroll.ods.1
    // and its neighbours don't match. A checksum of the source itself would let anyone confirm a
    // guess at the protected content.
    EXPECT_EQ(sums.find(" payroll.ods\n"), std::string::npos);

    // Without the password verify still succeeds on an unharmed set, and it must print both
    // messages looked up here.
    run = Cli("verify sets/payroll.ods.1");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(Tr("SealVerifyChecked")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(Tr("SealVerifyRest")), std::string::npos) << run.out;
    // A changed portion is found by its checksum line without the password.
    const std::string kept = ReadFile(dir / "sets/payroll.ods.3");
    std::string changed = kept;
    // Changes one bit of the byte at offset 100. Verify must then end with status 1, although no
    // password was given to open the portion.
    changed[100] = static_cast<char>(changed[100] ^ 1);
    WriteFile(dir / "sets/payroll.ods.3", changed);
    run = Cli("verify sets/payroll.ods.1");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    // The good bytes go back before the next run, which has the password and must find the set
    // whole.
    WriteFile(dir / "sets/payroll.ods.3", kept);
    run = Cli("verify sets/payroll.ods.1 --password-file=pw");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(Tr("VerifyWhole")), std::string::npos) << run.out;

    // A whole portion is taken away, which is the amount that --recovery=1p was asked to cover.
    // Repair gets no password, and the rebuild after it proves the restored portion, as its sealed
    // chunks must open again.
    fs::remove(dir / "sets/payroll.ods.2");
    run = Cli("repair sets/payroll.ods.1");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    run = Cli("rebuild sets/payroll.ods.1 --password-file=pw -o out");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "out"), data);
}

TEST_F(SealedCli, InfoShowsThePasswordProtectionAndNoNameOrSize) {
    ASSERT_EQ(Cli("split payroll.ods --size=100000 -d sets --password-file=pw").exitCode, 0);
    const test::ProcessResult run = Cli("info sets/payroll.ods.1");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("password-protected: yes"), std::string::npos) << run.out;
    // The portion's own file name contains this word, so the check also means that info doesn't
    // print the path it was given.
    EXPECT_EQ(run.out.find("payroll"), std::string::npos) << run.out;
    // The size of the source in bytes, as SetUp made it. It is sealed together with the name.
    EXPECT_EQ(run.out.find("250000"), std::string::npos) << run.out;
    // Searches the raw bytes of the first portion, so the source path mustn't be stored there in
    // readable form either.
    EXPECT_EQ(ReadFile(dir / "sets/payroll.ods.1").find((dir / "payroll.ods").string()), std::string::npos);
}

}  // namespace
}  // namespace zarnik
