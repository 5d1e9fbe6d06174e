// SPDX-License-Identifier: MIT
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "process_runner.h"
#include "split_sets.h"
#include "temp_dir.h"
#include "zlib_data.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Data(std::size_t size) {
    std::string s(size, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = i % 3 == 0 ? 'a' : static_cast<char>(x >> 24);
    }
    return s;
}

using test::Deflate;

// Builds a self-rebuilding set by hand: the real stub data file, the header, then the data
// stream cut over three portions, the end marker closing the last.
void MakeSet(const std::filesystem::path& folder, const std::string& stubFile, const std::string& storedPath,
             const std::string& original, bool compressed, const std::string& streamOverride = {}) {
    const std::string stub = ReadFile(std::filesystem::path(ZARNIK_BIN_DIR) / stubFile);
    ASSERT_FALSE(stub.empty()) << stubFile;
    const std::string stream = !streamOverride.empty() ? streamOverride
                               : compressed            ? Deflate(original)
                                                       : original;
    const std::size_t third = stream.size() / 3;
    const auto header = MakeSplitHeader(storedPath, static_cast<std::int64_t>(original.size()), compressed);
    test::WriteSet(folder, "NAME.exe", "NAME.", stub + header, stream, {third, third});
    ::chmod((folder / "NAME.exe").c_str(), 0755);
}

// Runs the stub from another folder, without a terminal; returns its exit code.
int RunStub(const std::filesystem::path& folder, const std::filesystem::path& workDir) {
    const std::string command = "cd '" + workDir.string() + "' && '" + (folder / "NAME.exe").string() +
                                "' </dev/null >'" + (workDir / "log").string() + "' 2>&1";
    return test::RunShell(command).exitCode;
}

TEST(Stub, EachVariantRebuildsItsSet) {
    struct Variant {
        const char* file;
        bool compressed;
        const char* word;      // a word of its language in what it says
        std::uintmax_t limit;  // what the data file stays below
    };
    // The compressed programs bring zlib's inflate along; each leaves a first portion of the
    // smallest size at least 6,000 bytes beyond the split's 512 for the header and data.
    constexpr std::uintmax_t kCompressedLimit = 60000 - 512 - 6000;
    const Variant variants[] = {{"Zarnikue.dat", false, "Rebuilt", 32768},
                                {"Zarnikuf.dat", false, "reconstruit", 32768},
                                {"Zarnikce.dat", true, "Rebuilt", kCompressedLimit},
                                {"Zarnikcf.dat", true, "reconstruit", kCompressedLimit}};
    const std::string original = Data(300000);
    for (const Variant& v : variants) {
        EXPECT_LT(std::filesystem::file_size(std::filesystem::path(ZARNIK_BIN_DIR) / v.file), v.limit)
            << v.file;
        TempDir set, elsewhere;
        MakeSet(set.path(), v.file, "C:\\DATA\\REPORT.DOC", original, v.compressed);
        ASSERT_EQ(RunStub(set.path(), elsewhere.path()), 0) << v.file << ReadFile(elsewhere / "log");
        EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original) << v.file;
        EXPECT_NE(ReadFile(elsewhere / "log").find(v.word), std::string::npos) << ReadFile(elsewhere / "log");
        // A second run finds the file there and, without a terminal to ask, leaves it alone.
        WriteFile(set / "REPORT.DOC", "keep");
        EXPECT_NE(RunStub(set.path(), elsewhere.path()), 0) << v.file;
        EXPECT_EQ(ReadFile(set / "REPORT.DOC"), "keep") << v.file;
    }
}

// --help and --version are answered on stdout with status 0, in the stub's language, and rebuild
// nothing; any other argument leaves the program as it was (a file dropped on it on Windows).
TEST(Stub, HelpAndVersionAreAnsweredNotRebuilt) {
    struct Variant {
        const char* file;
        bool compressed;
        const char* usage;
        const char* version;
    };
    const Variant variants[] = {
        {"Zarnikue.dat", false, "Usage: NAME.exe [--help | --version]\n", "Zarnik self-rebuilder"},
        {"Zarnikuf.dat", false, "Utilisation : NAME.exe [--help | --version]\n",
         "Programme d'auto-reconstruction"},
        {"Zarnikce.dat", true, "Usage: NAME.exe [--help | --version]\n", "Zarnik self-rebuilder"},
        {"Zarnikcf.dat", true, "Utilisation : NAME.exe [--help | --version]\n",
         "Programme d'auto-reconstruction"}};
    const std::string original = Data(200000);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.file);
        TempDir set;
        MakeSet(set.path(), v.file, "/data/REPORT.DOC", original, v.compressed);
        test::ProcessOptions options;
        options.workDir = set.path();
        test::ProcessResult run = test::RunProcess({(set / "NAME.exe").string(), "--help"}, options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.starts_with(v.usage)) << run.out;
        EXPECT_NE(run.out.find(".2, "), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        run = test::RunProcess({(set / "NAME.exe").string(), "--version"}, options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.starts_with(v.version)) << run.out;
        EXPECT_NE(run.out.find("1.5"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(std::filesystem::exists(set / "REPORT.DOC"));
        // Nothing else is an option of the program: it rebuilds as without one.
        run = test::RunProcess({(set / "NAME.exe").string(), "--helpme"}, options);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original);
    }
}

// Every stub data file of the build has the size of its kind, none an earlier version's, and
// holds no marker byte at the offset of any smaller size a reader tries: a reader that tries
// the sizes from the smallest up finds the header behind whichever stub a set starts with.
TEST(Stub, NoStubHoldsTheMarkerWhereASmallerStubEnds) {
    const std::filesystem::path bin(ZARNIK_BIN_DIR);
    const StubSizeList sizes = StubSizes(bin);
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_EQ(sizes[2], sizes[3]);
    EXPECT_EQ(sizes[SealedStubFileIndex(false)], sizes[SealedStubFileIndex(true)]);
    std::vector<std::int64_t> known(sizes.begin(), sizes.end());
    known.insert(known.end(), kEarlierStubSizes.begin(), kEarlierStubSizes.end());
    for (std::size_t i = 0; i < kStubCount; ++i) {
        if (sizes[i] == 0) {
            continue;  // a Windows stub this build did not make
        }
        for (const std::int64_t earlier : kEarlierStubSizes) {
            EXPECT_NE(sizes[i], earlier) << kStubFileNames[i];
        }
        const std::string stub = ReadFile(bin / std::string(kStubFileNames[i]));
        ASSERT_EQ(static_cast<std::int64_t>(stub.size()), sizes[i]);
        for (const std::int64_t offset : known) {
            if (offset > 0 && offset < sizes[i]) {
                EXPECT_NE(static_cast<unsigned char>(stub[static_cast<std::size_t>(offset)]), kMarker15)
                    << kStubFileNames[i] << " at " << offset;
                EXPECT_NE(static_cast<unsigned char>(stub[static_cast<std::size_t>(offset)]),
                          kSealedStubMarker)
                    << kStubFileNames[i] << " at " << offset;
            }
        }
    }
}

// The same through the real split: zarnik-cli split --self-rebuilding in each language and
// data kind, then NAME.exe alone in a folder with its portions. The last source spans several
// deflate blocks, compressed side by side on three threads.
TEST(Stub, RebuildsWhatTheSplitMade) {
    const std::string small = Data(250000);
    const std::string large = Data(2500000);
    for (const std::string options : {"", " --compress fastest", " --lang fr", " --compress best --lang fr",
                                      " --compress normal --threads 3"}) {
        const std::string& original = options.find("--threads") == std::string::npos ? small : large;
        TempDir source, set, elsewhere;
        WriteFile(source / "REPORT.DOC", original);
        const std::string split = std::string("'") + ZARNIK_BIN_DIR + "/zarnik-cli' split '" +
                                  (source / "REPORT.DOC").string() + "' --dest '" + set.path().string() +
                                  "' --size 60000 --self-rebuilding" + options +
                                  " </dev/null >/dev/null 2>&1";
        ASSERT_EQ(test::RunShell(split).exitCode, 0) << options;
        ASSERT_TRUE(std::filesystem::exists(set / "REPORT.DOC.exe")) << options;
        const std::string command = "cd '" + elsewhere.path().string() + "' && '" +
                                    (set / "REPORT.DOC.exe").string() + "' </dev/null >'" +
                                    (elsewhere / "log").string() + "' 2>&1";
        ASSERT_EQ(test::RunShell(command).exitCode, 0) << options << ReadFile(elsewhere / "log");
        EXPECT_TRUE(ReadFile(set / "REPORT.DOC") == original) << options;
        // The first portion, of the smallest size, holds the stub, the header and data behind.
        const auto first = std::filesystem::file_size(set / "REPORT.DOC.exe");
        EXPECT_LE(first, 60000u) << options;
        const bool compressed = options.find("--compress") != std::string::npos;
        const char* stubFile = compressed ? "Zarnikce.dat" : "Zarnikue.dat";
        EXPECT_GT(first, std::filesystem::file_size(std::filesystem::path(ZARNIK_BIN_DIR) / stubFile) + 1000)
            << options;
        EXPECT_EQ(
            test::RunCli("verify " + test::ShellQuoted(set / "REPORT.DOC.exe") + " >/dev/null").exitCode, 0)
            << options;
    }
}

TEST(Stub, UnsafeStoredNamesAreReplaced) {
    TempDir set, elsewhere;
    MakeSet(set.path(), "Zarnikue.dat", "/home/u/..", "data", false);
    ASSERT_EQ(RunStub(set.path(), elsewhere.path()), 0) << ReadFile(elsewhere / "log");
    EXPECT_EQ(ReadFile(set / "NAME"), "data");
}

// A stored name is untrusted text: the rebuilt file takes its bytes, but what the program
// prints of it, on success and when it refuses, has its control characters written out.
TEST(Stub, NamesReachTheTerminalEscaped) {
    TempDir set, elsewhere;
    MakeSet(set.path(), "Zarnikue.dat", "/home/u/evil\x1b[2J\nname\xc2\x9b", "data", false);
    const std::string shown = "evil\\x1B[2J\\nname\\u009B";
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "refused over the first one" : "rebuilt");
        EXPECT_EQ(RunStub(set.path(), elsewhere.path()), second ? 1 : 0);
        const std::string log = ReadFile(elsewhere / "log");
        EXPECT_NE(log.find(shown), std::string::npos) << log;
        EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
        EXPECT_EQ(log.find("\xc2\x9b"), std::string::npos) << log;
        EXPECT_EQ(ReadFile(set / "evil\x1b[2J\nname\xc2\x9b"), "data");
    }
}

TEST(Stub, DamagedSetsFailCleanly) {
    const std::string original = Data(100000);
    std::string damaged = Deflate(original);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
    struct Case {
        const char* name;
        const char* file;
        bool compressed;
        std::string stream;
        int removePortion;
    };
    const Case cases[] = {
        {"damaged compressed data", "Zarnikce.dat", true, damaged, 0},
        {"compressed set cut short", "Zarnikcf.dat", true, Deflate(original).substr(0, 30000), 0},
        {"stored set shorter than its header", "Zarnikue.dat", false, original.substr(0, 90000), 0},
        {"missing portion", "Zarnikuf.dat", false, original, 2},
    };
    for (const Case& c : cases) {
        TempDir set, elsewhere;
        MakeSet(set.path(), c.file, "/data/REPORT.DOC", original, c.compressed, c.stream);
        if (c.removePortion > 0) {
            std::filesystem::remove(set / ("NAME." + std::to_string(c.removePortion)));
        }
        EXPECT_NE(RunStub(set.path(), elsewhere.path()), 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(set / "REPORT.DOC")) << c.name;
        EXPECT_FALSE(ReadFile(elsewhere / "log").empty()) << c.name;
        // Nothing but the portions is left in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(set.path())) {
            EXPECT_EQ(entry.path().filename().string().rfind("NAME.", 0), 0u) << entry.path();
        }
    }
}

TEST(Stub, NeverWritesOverAPortionOfItsSet) {
    const std::string original = Data(5000);
    for (const std::string stored : {"/d/NAME.2", "/d/NAME.exe"}) {
        TempDir set, elsewhere;
        MakeSet(set.path(), "Zarnikue.dat", stored, original, false);
        const std::string before = ReadFile(set / "NAME.2");
        EXPECT_NE(RunStub(set.path(), elsewhere.path()), 0) << stored;
        EXPECT_EQ(ReadFile(set / "NAME.2"), before) << stored;
    }
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The rebuilt file gets the first portion's permission bits under the umask, without the
// execute bits NAME.exe carries for its program.
TEST(Stub, TheRebuiltFileTakesTheFirstPortionsBits) {
    struct Row {
        mode_t portion;
        mode_t umask;
        mode_t rebuilt;
    };
    for (const Row row : {Row{0755, 022, 0644}, Row{0750, 022, 0640}, Row{0755, 077, 0600}}) {
        TempDir set, elsewhere;
        MakeSet(set.path(), "Zarnikue.dat", "/d/REPORT.DOC", "data", false);
        ::chmod((set / "NAME.exe").c_str(), row.portion);
        const mode_t umask = ::umask(row.umask);
        const int rc = RunStub(set.path(), elsewhere.path());
        ::umask(umask);
        ASSERT_EQ(rc, 0) << ReadFile(elsewhere / "log");
        struct stat st {};
        ASSERT_EQ(::stat((set / "REPORT.DOC").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.rebuilt) << std::oct << row.portion << " " << row.umask;
    }
}

// kill -9 while the program holds data it has written leaves nothing beside the portions: that
// file has no name. The last portion is missing, and the program is held, without any timing,
// by the message it cannot print about it (its error stream is full).
TEST(Stub, KilledMidRebuildLeavesNothingBehind) {
    TempDir set, elsewhere;
    MakeSet(set.path(), "Zarnikue.dat", "/d/REPORT.DOC", Data(300000), false);
    std::filesystem::remove(set / "NAME.3");
    const std::vector<std::string> before = Names(set.path());
    const std::filesystem::path real = std::filesystem::canonical(set.path());
    const test::FullPipe errors(elsewhere / "errors");
    ASSERT_TRUE(errors.Ready());
    test::ProcessOptions options;
    options.workDir = elsewhere.path();
    options.capture = false;
    options.errorFile = errors.path();
    test::ChildProcess child({(set / "NAME.exe").string()}, options);
    ASSERT_TRUE(child.Started());
    // Watched until its output holds data (a run that ends first fails).
    const std::string fds = "/proc/" + std::to_string(child.Pid()) + "/fd";
    bool held = false;
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!held && status == -1 && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
            struct stat st {};
            held = held || (!ec && target.parent_path() == real &&
                            target.filename().string().rfind("NAME.", 0) != 0 &&
                            ::stat(entry.path().c_str(), &st) == 0 && st.st_size > 0);
        }
        status = held ? -1 : child.WaitEnd(0);
    }
    ASSERT_TRUE(held) << "the program was never seen holding its output";
    child.Signal(SIGKILL);
    status = child.WaitEnd(-1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Names(set.path()), before);
}

}  // namespace
}  // namespace zarnik
