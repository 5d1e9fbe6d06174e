// SPDX-License-Identifier: MIT
// The self-rebuilder of password-protected sets: zarnik-cli splits with a password and
// --self-rebuilding, then NAME.exe alone rebuilds, the password typed on its terminal (a
// pseudo-terminal here) or given on its standard input. A wrong password, a changed byte or a
// missing portion writes nothing and says which.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/format/format.h"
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

constexpr const char* kPassword = "correct horse, battery staple";
// Larger than the sealed stub (320 KiB) with room for the header and a few chunks.
constexpr const char* kPortionSize = "400000";

// Every name in `folder`, sorted: what a failed rebuild must leave as it was.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SealedStub : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "cfg");
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "set");
        fs::create_directories(dir / "elsewhere");
        // Half noise, half text: a compressed set still spans three portions.
        data = test::Noise(700000, 5) + std::string(500000, 'z');
        WriteFile(dir / "ledger.ods", data);
        WriteFile(dir / "pw", std::string(kPassword) + "\n");
    }
    test::ProcessOptions Options() const {
        test::ProcessOptions options;
        options.tmpDir = dir / "tmp";
        options.workDir = dir.path();
        options.environment = {"XDG_CONFIG_HOME=" + (dir / "cfg").string()};
        return options;
    }
    // zarnik-cli split with the password file and a Linux self-rebuilder.
    void Split(const std::string& options) {
        const test::ProcessResult run =
            test::RunCli(std::string("split ledger.ods -d set --size=") + kPortionSize +
                             " --password-file=pw --self-rebuilding" + options,
                         Options());
        ASSERT_EQ(run.exitCode, 0) << options << run.out << run.err;
        ASSERT_TRUE(fs::exists(dir / "set" / "ledger.ods.exe")) << options;
        ASSERT_TRUE(fs::exists(dir / "set" / "ledger.ods.3")) << options;
    }
    // NAME.exe started from another folder, `input` on its standard input (a pipe).
    test::ProcessResult RunStub(const std::string& input) {
        WriteFile(dir / "input", input);
        return test::RunShell("cd " + test::ShellQuoted(dir / "elsewhere") + " && " +
                                  test::ShellQuoted(dir / "set" / "ledger.ods.exe") + " <" +
                                  test::ShellQuoted(dir / "input"),
                              Options());
    }

    TempDir dir;
    std::string data;
};

// NAME.exe on a pseudo-terminal of its own: types `line` once the prompt is shown; everything
// shown after it, and the exit status.
std::pair<std::string, int> OnTerminal(const fs::path& program, const std::string& prompt,
                                       const std::string& line) {
    return test::RunOnTerminal({program.string()}, {}, {{prompt, line}});
}

TEST_F(SealedStub, RebuildsStoredAndCompressedSetsInEitherLanguage) {
    struct Case {
        const char* options;
        const char* stubFile;
        const char* done;  // a word of the language's last line
    };
    const Case cases[] = {{"", "Zarnikse.dat", "Rebuilt file"},
                          {" --compress=fastest", "Zarnikse.dat", "Rebuilt file"},
                          {" --lang fr", "Zarniksf.dat", "Fichier reconstruit"},
                          {" --compress=best --lang fr", "Zarniksf.dat", "Fichier reconstruit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove_all(dir / "set");
        fs::create_directories(dir / "set");
        Split(c.options);
        // The first portion starts with the stub of password-protected sets, the sealed header
        // behind it, and nothing of the original's name or data in the clear.
        const std::string first = ReadFile(dir / "set" / "ledger.ods.exe");
        const std::string stub = ReadFile(fs::path(ZARNIK_BIN_DIR) / c.stubFile);
        ASSERT_GT(first.size(), stub.size());
        EXPECT_TRUE(first.compare(0, stub.size(), stub) == 0);
        EXPECT_EQ(static_cast<unsigned char>(first[stub.size()]), kSealedStubMarker);
        EXPECT_EQ(first.find("ledger"), std::string::npos);
        // The password without a final newline counts the same.
        const test::ProcessResult run = RunStub(kPassword);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(c.done), std::string::npos) << run.out;
        EXPECT_TRUE(ReadFile(dir / "set" / "ledger.ods") == data);
        // zarnik-cli rebuilds the same set from its NAME.exe.
        const test::ProcessResult cli =
            test::RunCli("rebuild set/ledger.ods.exe --password-file=pw -o again", Options());
        ASSERT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_TRUE(ReadFile(dir / "again") == data);
        fs::remove(dir / "again");
        EXPECT_EQ(test::RunCli("verify set/ledger.ods.exe --password-file=pw", Options()).exitCode, 0);
    }
}

TEST_F(SealedStub, AsksOnItsTerminalWithoutEcho) {
    Split("");
    const auto [shown, code] =
        OnTerminal(dir / "set" / "ledger.ods.exe", "Password: ", std::string(kPassword) + "\n");
    EXPECT_EQ(code, 0) << shown;
    EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
    EXPECT_TRUE(ReadFile(dir / "set" / "ledger.ods") == data);
}

// Ctrl+C at the question ends the program with the terminal's echo given back, and nothing
// written.
TEST_F(SealedStub, AnInterruptedQuestionGivesTheEchoBack) {
    Split("");
    const std::vector<std::string> before = Names(dir / "set");
    int terminal = -1;
    const std::string program = (dir / "set" / "ledger.ods.exe").string();
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    char buffer[256];
    while (shown.find("Password: ") == std::string::npos) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        ASSERT_GT(n, 0) << shown;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    // The echo is off by the time the question shows.
    termios asked{};
    ASSERT_EQ(::tcgetattr(terminal, &asked), 0);
    EXPECT_EQ(asked.c_lflag & ECHO, 0u);
    const char interrupt = '\x03';
    EXPECT_EQ(::write(terminal, &interrupt, 1), 1);
    while (::read(terminal, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_EQ(Names(dir / "set"), before);
}

TEST_F(SealedStub, AWrongOrEmptyPasswordWritesNothing) {
    Split(" --compress=normal");
    const std::vector<std::string> before = Names(dir / "set");
    struct Case {
        const char* input;
        const char* said;
    };
    const Case cases[] = {{"correct horse, battery stable\n", "wrong password"}, {"\n", "no password"}};
    for (const Case& c : cases) {
        const test::ProcessResult run = RunStub(c.input);
        EXPECT_NE(run.exitCode, 0) << c.input;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
        EXPECT_EQ(Names(dir / "set"), before);
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    }
}

// The faults of a set, each in the portion where it stands: a changed byte in the first
// (behind the stub), a middle or the last portion, a missing one, two swapped, one from another
// split with the same password, and a last one cut short. Each is named, and nothing is written.
TEST_F(SealedStub, AFaultNamesItsPortionAndWritesNothing) {
    // Another split of the same file with the same password: its portions are foreign here.
    fs::create_directories(dir / "other");
    ASSERT_EQ(test::RunCli(std::string("split ledger.ods -d other --size=") + kPortionSize +
                               " --password-file=pw --self-rebuilding",
                           Options())
                  .exitCode,
              0);
    for (const char* options : {"", " --compress=fastest"}) {
        SCOPED_TRACE(options);
        fs::remove_all(dir / "set");
        fs::create_directories(dir / "set");
        Split(options);
        std::string last = "ledger.ods.3";
        for (int n = 4; fs::exists(dir / "set" / ("ledger.ods." + std::to_string(n))); ++n) {
            last = "ledger.ods." + std::to_string(n);
        }
        enum class Fault { Change, Remove, Swap, Foreign, Cut };
        struct Case {
            std::string portion;
            Fault fault;
            const char* said;
        };
        const Case cases[] = {{"ledger.ods.exe", Fault::Change, "damaged or changed"},
                              {"ledger.ods.2", Fault::Change, "damaged or changed"},
                              {last, Fault::Change, "damaged or changed"},
                              {"ledger.ods.2", Fault::Remove, "cannot open portion"},
                              {"ledger.ods.2", Fault::Swap, "not in its place"},
                              {"ledger.ods.2", Fault::Foreign, "belongs to another set"},
                              {last, Fault::Cut, "damaged or changed"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.portion);
            const fs::path path = dir / "set" / c.portion;
            const fs::path third = dir / "set" / "ledger.ods.3";
            const std::string kept = ReadFile(path);
            const std::string keptThird = ReadFile(third);
            std::string changed = kept;
            switch (c.fault) {
                case Fault::Change: {
                    // Well inside the portion's data: past the stub and header of the first.
                    const std::size_t at = c.portion == "ledger.ods.exe" ? 340000 : 2000;
                    changed[at] = static_cast<char>(changed[at] ^ 0x40);
                    WriteFile(path, changed);
                    break;
                }
                case Fault::Remove:
                    fs::remove(path);
                    break;
                case Fault::Swap:
                    WriteFile(path, keptThird);
                    WriteFile(third, kept);
                    break;
                case Fault::Foreign:
                    WriteFile(path, ReadFile(dir / "other" / c.portion));
                    break;
                case Fault::Cut:
                    changed.resize(changed.size() - 10);
                    WriteFile(path, changed);
                    break;
            }
            const std::vector<std::string> before = Names(dir / "set");
            const test::ProcessResult run = RunStub(kPassword);
            EXPECT_NE(run.exitCode, 0);
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(path.string()), std::string::npos) << run.err;
            EXPECT_EQ(Names(dir / "set"), before);
            WriteFile(path, kept);
            WriteFile(third, keptThird);
        }
        // Put back, the set rebuilds.
        ASSERT_EQ(RunStub(kPassword).exitCode, 0);
        EXPECT_TRUE(ReadFile(dir / "set" / "ledger.ods") == data);
    }
}

// No Windows self-rebuilder is made for a password-protected set: the split says so, names
// the Linux one, and writes nothing.
TEST_F(SealedStub, AWindowsSelfRebuilderIsRefusedBeforeAnythingIsWritten) {
    const test::ProcessResult run = test::RunCli(
        "split ledger.ods -d set --size=400000 --password-file=pw --self-rebuilding=windows", Options());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("--self-rebuilding=linux"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing was written"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir / "set"));
}

}  // namespace
}  // namespace zarnik
