// SPDX-License-Identifier: MIT
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/format/format.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::filesystem::path kBin = ZARNIK_BIN_DIR;

// Half random, half repetitive: compressed sets still span several portions.
std::string Data(std::size_t size) {
    std::string s(size, '\0');
    std::uint32_t x = 4242;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = (i / 4096) % 2 == 0 ? static_cast<char>(x >> 24) : static_cast<char>('a' + i % 7);
    }
    return s;
}

std::string Quote(const std::filesystem::path& path) {
    return '\'' + path.string() + '\'';
}

// Runs a shell command; its exit code, or -1 when it did not end normally.
int Shell(const std::string& command) {
    return test::RunShell(command).exitCode;
}

// The Wine loader, or empty when none is installed.
std::string WineProgram() {
    for (const char* candidate : {"wine64", "/usr/lib/wine/wine64", "wine"}) {
        if (Shell(std::string("command -v ") + candidate + " >/dev/null 2>&1") == 0) {
            return candidate;
        }
    }
    return {};
}

// The Windows self-rebuilder of each data kind and language, made by the real split, rebuilds
// its set under Wine; the same set rebuilds and lists with the terminal program on Linux.
TEST(WindowsStub, SplitSetsRebuildUnderWineAndWithZarnik) {
    if (!HaveStubFiles(kBin, StubSystem::Windows)) {
        GTEST_SKIP() << "this build has no Windows self-rebuilders (no MinGW-w64 cross compiler)";
    }
    for (std::size_t i = StubFileIndex(StubSystem::Windows, false, false); i < SealedStubFileIndex(false);
         ++i) {
        EXPECT_LT(std::filesystem::file_size(kBin / std::string(kStubFileNames[i])), 65536u)
            << kStubFileNames[i];
    }

    TempDir wineHome;
    const std::string wine = WineProgram();
    // One private prefix for every case: Wine's first start in it is the slow part.
    const std::string wineEnv = "WINEPREFIX=" + Quote(wineHome / "prefix") + " WINEDEBUG=-all ";
    const bool wineStarts = !wine.empty() && Shell(wineEnv + wine + " wineboot --init >" +
                                                   Quote(wineHome / "boot.log") + " 2>&1") == 0;

    const std::string original = Data(3 * 1000 * 1000);
    struct Case {
        const char* options;
        const char* stubFile;  // the data file the split must have used
        const char* word;      // a word of its language in what the self-rebuilder says
    };
    const Case cases[] = {
        {"", "Zarnikwue.dat", "Rebuilt"},
        {" --lang fr", "Zarnikwuf.dat", "reconstruit"},
        {" --compress fastest", "Zarnikwce.dat", "Rebuilt"},
        {" --compress best --lang fr", "Zarnikwcf.dat", "reconstruit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stubFile);
        TempDir source, set, rebuilt;
        WriteFile(source / "REPORT.DOC", original);
        const std::string cli = Quote(kBin / "zarnik-cli");
        ASSERT_EQ(
            Shell(cli + " split " + Quote(source / "REPORT.DOC") + " --dest " + Quote(set.path()) +
                  " --size 700000 --self-rebuilding=windows" + c.options + " </dev/null >/dev/null 2>&1"),
            0);
        const std::string first = ReadFile(set / "REPORT.DOC.exe");
        const std::string stub = ReadFile(kBin / c.stubFile);
        ASSERT_GT(first.size(), stub.size());
        EXPECT_TRUE(first.compare(0, stub.size(), stub) == 0) << "the first portion starts with another stub";
        EXPECT_TRUE(std::filesystem::exists(set / "REPORT.DOC.3"));

        // Zarnik on Linux finds the header behind the Windows stub.
        ASSERT_EQ(Shell(cli + " rebuild " + Quote(set / "REPORT.DOC.exe") + " --output " +
                        Quote(rebuilt / "REPORT.DOC") + " </dev/null >/dev/null 2>&1"),
                  0);
        EXPECT_TRUE(ReadFile(rebuilt / "REPORT.DOC") == original);
        ASSERT_EQ(Shell(cli + " list " + Quote(set.path()) + " >" + Quote(rebuilt / "list") + " 2>&1"), 0);
        std::istringstream lines(ReadFile(rebuilt / "list"));
        std::string line;
        bool listed = false;
        while (std::getline(lines, line)) {
            if (line.rfind("REPORT.DOC.exe\t", 0) != 0) {
                continue;
            }
            listed = true;
            EXPECT_NE(line.find("\tREPORT.DOC"), std::string::npos) << line;
            std::string digits;
            for (const char ch : line.substr(line.rfind('\t') + 1)) {
                if (ch >= '0' && ch <= '9') {
                    digits += ch;
                }
            }
            EXPECT_EQ(digits, std::to_string(original.size())) << line;
        }
        EXPECT_TRUE(listed) << ReadFile(rebuilt / "list");

        if (!wineStarts) {
            continue;
        }
        // The first portion started as a program in its own folder, as a double-click would.
        const int code = Shell("cd " + Quote(set.path()) + " && " + wineEnv + wine +
                               " REPORT.DOC.exe </dev/null >" + Quote(rebuilt / "wine.log") + " 2>&1");
        EXPECT_EQ(code, 0) << ReadFile(rebuilt / "wine.log");
        EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original) << ReadFile(rebuilt / "wine.log");
        EXPECT_NE(ReadFile(rebuilt / "wine.log").find(c.word), std::string::npos)
            << ReadFile(rebuilt / "wine.log");
        // A second start finds the file there and, with nobody to ask, leaves it alone.
        WriteFile(set / "REPORT.DOC", "keep");
        EXPECT_EQ(Shell("cd " + Quote(set.path()) + " && " + wineEnv + wine +
                        " REPORT.DOC.exe </dev/null >/dev/null 2>&1"),
                  1);
        EXPECT_EQ(ReadFile(set / "REPORT.DOC"), "keep");
    }
    if (!wineStarts) {
        GTEST_SKIP() << "Wine cannot start here ("
                     << (wine.empty() ? "not installed" : ReadFile(wineHome / "boot.log"))
                     << "): the Windows self-rebuilders were built and their sets checked, but not run";
    }
}

// A program folder without the Windows stub data files: the terminal refuses the Windows choice
// with a message and makes no portion at all.
TEST(WindowsStub, MissingWindowsStubsAreRefused) {
    TempDir program, source;
    std::filesystem::copy_file(kBin / "zarnik-cli", program / "zarnik-cli");
    std::filesystem::permissions(program / "zarnik-cli", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    for (std::size_t i = 0; i < 4; ++i) {
        std::filesystem::copy_file(kBin / std::string(kStubFileNames[i]),
                                   program / std::string(kStubFileNames[i]));
    }
    WriteFile(source / "REPORT.DOC", Data(200000));
    const std::string split = Quote(program / "zarnik-cli") + " split " + Quote(source / "REPORT.DOC") +
                              " --size 60000 --self-rebuilding";
    EXPECT_EQ(Shell(split + "=windows </dev/null >" + Quote(program / "log") + " 2>&1"), 2);
    EXPECT_NE(ReadFile(program / "log").find("Windows self-rebuilder"), std::string::npos)
        << ReadFile(program / "log");
    EXPECT_FALSE(std::filesystem::exists(source / "REPORT.DOC.exe"));
    EXPECT_FALSE(std::filesystem::exists(source / "REPORT.DOC.1"));
    EXPECT_EQ(Shell(split + "=macos </dev/null >/dev/null 2>&1"), 2);
    // Linux stays the default and still works from that folder.
    EXPECT_EQ(Shell(split + " </dev/null >/dev/null 2>&1"), 0);
    EXPECT_TRUE(std::filesystem::exists(source / "REPORT.DOC.exe"));
}

}  // namespace
}  // namespace zarnik
