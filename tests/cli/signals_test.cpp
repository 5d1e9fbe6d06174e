// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/format/format.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

namespace fs = std::filesystem;

// How long a cancelled or refused command may take to end.
constexpr int kEndsWithinMs = 1000;
// How long a command may take to reach the point where the test interrupts it.
constexpr int kStartsWithinMs = 20000;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// A program run in the background with the test's own temporary folder; stderr goes to a file.
test::ChildProcess Child(const std::vector<std::string>& argv, const fs::path& tmp, const fs::path& errors) {
    test::ProcessOptions options;
    options.tmpDir = tmp;
    options.capture = false;
    options.errorFile = errors;
    return test::ChildProcess(argv, options);
}

// Waits for a file to appear in a folder: the moment a command is in the middle of its work.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) {
        m_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE);
    }
    ~FolderWatch() { ::close(m_fd); }
    bool WaitFor(const std::function<bool(const std::string&)>& wanted, int ms) {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) != 1) {
                return false;
            }
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && wanted(event->name)) {
                    return true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd = -1;
};

// Waits until process `pid` writes a file in `folder` that is not one of `existing`: a file
// it has open there holding data (one without a name shows as "FOLDER/#INODE (deleted)").
// Such a file makes no event in the folder, so its descriptors are looked at until it shows,
// the process ends or `ms` have passed.
bool WaitForOutput(pid_t pid, const fs::path& folder, const std::vector<std::string>& existing, int ms) {
    const fs::path real = fs::canonical(folder);
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        fs::directory_iterator it(fds, ec);
        if (ec) {
            return false;  // the process has ended
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path target = fs::read_symlink(it->path(), ec);
            struct stat st {};
            if (!ec && target.parent_path() == real &&
                std::find(existing.begin(), existing.end(), target.filename().string()) == existing.end() &&
                ::stat(it->path().c_str(), &st) == 0 && st.st_size > 0) {
                return true;
            }
        }
        ::sched_yield();
    }
    return false;
}

// A file of `size` bytes that takes no room: `head`, then a hole, then `tail` at its end.
void SparseFile(const fs::path& path, const std::string& head, std::int64_t size, const std::string& tail) {
    WriteFile(path, head);
    fs::resize_file(path, static_cast<std::uintmax_t>(size - static_cast<std::int64_t>(tail.size())));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

const std::string kCli = std::string(ZARNIK_BIN_DIR) + "/zarnik-cli";

class Signals : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"src", "dest", "set", "tmp"}) {
            fs::create_directories(work / name);
        }
    }
    fs::path Src() const { return work.path() / "src"; }
    fs::path Dest() const { return work.path() / "dest"; }
    fs::path Set() const { return work.path() / "set"; }
    fs::path Tmp() const { return work.path() / "tmp"; }
    fs::path Errors() const { return work.path() / "errors"; }

    // A stored set of 4 GiB in one portion that takes no room: rebuilding it takes long.
    // A stored set of 4 GiB of zeros, whose header names `original`.
    void LargeSet(const std::string& firstName, const std::string& stub,
                  const std::string& original = "/d/BIG") {
        SparseFile(
            Set() / firstName, stub + MakeSplitHeader(original, 4 * kGiB, false),
            static_cast<std::int64_t>(stub.size() + MakeSplitHeader(original, 4 * kGiB, false).size()) +
                4 * kGiB + kEndMarkerLength,
            std::string(kEndMarker));
    }

    TempDir work;
};

// SIGINT, SIGTERM and SIGHUP in the middle of a split, a rebuild, a comparison and a
// self-rebuild: the program ends at once, removes its staging, joined and partial files, and
// leaves no portion behind (a first portion would list as a set that cannot be rebuilt).
TEST_F(Signals, CancelInTheMiddleAndLeaveNothingBehind) {
    struct Scenario {
        const char* name;
        std::function<std::vector<std::string>()> prepare;  // the command line
        std::function<fs::path()> watched;                  // where the work shows
        // The name of a file whose creation shows the work under way; none for the outputs of
        // rebuilds and the self-rebuilder, which have no name while they are written, and for
        // a compare, which writes nothing: it shows by the original it holds open.
        std::function<bool(const std::string&)> started;
        bool selfRebuilder;
    };
    const auto startsWith = [](const char* prefix) {
        return [prefix](const std::string& name) { return name.rfind(prefix, 0) == 0; };
    };
    const Scenario scenarios[] = {
        {"compressed split",
         [&] {
             SparseFile(Src() / "BIG", "", 2 * kGiB, "end");
             return std::vector<std::string>{
                 kCli, "split", (Src() / "BIG").string(), "--dest", Dest().string(), "--compress", "fastest"};
         },
         [&] { return Dest(); }, startsWith("BIG.1"), false},
        {"plain split",
         [&] {
             SparseFile(Src() / "BIG", "", 2 * kGiB, "end");
             return std::vector<std::string>{
                 kCli, "split", (Src() / "BIG").string(), "--dest", Dest().string(), "--size", "1000000000"};
         },
         [&] { return Dest(); }, startsWith("BIG.1"), false},
        {"rebuild",
         [&] {
             LargeSet("BIG.1", "");
             return std::vector<std::string>{kCli, "rebuild", (Set() / "BIG.1").string(), "--dest",
                                             Dest().string()};
         },
         [&] { return Dest(); }, nullptr, false},
        {"compare",
         [&] {
             SparseFile(Src() / "BIG", "", 4 * kGiB, "");
             LargeSet("BIG.1", "", (Src() / "BIG").string());
             return std::vector<std::string>{kCli, "compare", (Set() / "BIG.1").string()};
         },
         [&] { return Src(); }, nullptr, false},
        {"self-rebuild",
         [&] {
             LargeSet("BIG.exe", ReadFile(fs::path(ZARNIK_BIN_DIR) / "Zarnikue.dat"));
             fs::permissions(Set() / "BIG.exe", fs::perms::owner_all);
             return std::vector<std::string>{(Set() / "BIG.exe").string()};
         },
         [&] { return Set(); }, nullptr, true},
    };
    for (const Scenario& s : scenarios) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            const std::string label = std::string(s.name) + " " + std::to_string(signal);
            for (const fs::path& folder : {Src(), Dest(), Set(), Tmp()}) {
                fs::remove_all(folder);
                fs::create_directories(folder);
            }
            const std::vector<std::string> command = s.prepare();
            const std::vector<std::string> setBefore = test::FolderNames(Set());
            FolderWatch watch(s.watched());
            test::ChildProcess child = Child(command, Tmp(), Errors());
            ASSERT_TRUE(s.started ? watch.WaitFor(s.started, kStartsWithinMs)
                                  : WaitForOutput(child.Pid(), s.watched(), setBefore, kStartsWithinMs))
                << label;
            child.Signal(signal);
            const int status = child.WaitEnd(kEndsWithinMs);
            ASSERT_NE(status, -1) << label << ": still running";
            if (s.selfRebuilder) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << label;
            } else {
                // A cancel gives no result and no verdict: trouble, 2.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << label;
                EXPECT_NE(ReadFile(Errors()).find("Operation Cancelled"), std::string::npos) << label;
            }
            EXPECT_TRUE(fs::is_empty(Tmp())) << label;
            EXPECT_TRUE(fs::is_empty(Dest())) << label;
            EXPECT_EQ(test::FolderNames(Set()), setBefore) << label;
        }
    }
}

// A second signal does not wait for the cancel to take effect: the program ends at once,
// with the status of a program ended by that signal.
TEST_F(Signals, SecondSignalEndsAtOnce) {
    LargeSet("BIG.1", "");
    test::ChildProcess child =
        Child({kCli, "rebuild", (Set() / "BIG.1").string(), "--dest", Dest().string()}, Tmp(), Errors());
    ASSERT_TRUE(WaitForOutput(child.Pid(), Dest(), {}, kStartsWithinMs));
    // Both are pending when the program next runs: one cancels, the other ends it.
    child.Signal(SIGINT);
    child.Signal(SIGTERM);
    const int status = child.WaitEnd(kEndsWithinMs);
    ASSERT_NE(status, -1) << "still running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGINT || WEXITSTATUS(status) == 128 + SIGTERM)
        << WEXITSTATUS(status);
}

// A FIFO where a file is expected (a source, a portion, a compared file) is refused at once,
// never waited on; so is a portion that holds far more than its header says, without being
// read to its end. The same holds for the self-rebuilder.
TEST_F(Signals, NoFileAndNoEndAreRefusedAtOnce) {
    const std::string data(70000, 'x');
    const std::string stub = ReadFile(fs::path(ZARNIK_BIN_DIR) / "Zarnikue.dat");
    WriteFile(Src() / "FILE", data);
    ASSERT_EQ(::mkfifo((Src() / "PIPE").c_str(), 0600), 0);
    WriteFile(Set() / "R.1", MakeSplitHeader("/d/R", 70000, false) + data.substr(0, 30000));
    ASSERT_EQ(::mkfifo((Set() / "R.2").c_str(), 0600), 0);
    WriteFile(Set() / "R.exe", stub + MakeSplitHeader("/d/R", 70000, false) + data.substr(0, 30000));
    fs::permissions(Set() / "R.exe", fs::perms::owner_all);
    // 4 GiB of data (a hole) where the header says 1000 bytes.
    const std::string small = MakeSplitHeader("/d/S", 1000, false);
    SparseFile(Set() / "S.1", small, static_cast<std::int64_t>(small.size()) + 4 * kGiB,
               std::string(kEndMarker));
    SparseFile(Set() / "S.exe", stub + small,
               static_cast<std::int64_t>(stub.size() + small.size()) + 4 * kGiB, std::string(kEndMarker));
    fs::permissions(Set() / "S.exe", fs::perms::owner_all);
    const std::vector<std::vector<std::string>> commands = {
        {kCli, "split", (Src() / "PIPE").string(), "--dest", Dest().string()},
        {kCli, "rebuild", (Set() / "R.1").string(), "--dest", Dest().string()},
        {kCli, "compare", (Src() / "FILE").string(), (Src() / "PIPE").string()},
        {kCli, "compare", (Src() / "PIPE").string(), (Src() / "FILE").string()},
        {kCli, "rebuild", (Set() / "S.1").string(), "--dest", Dest().string()},
        {(Set() / "R.exe").string()},
        {(Set() / "S.exe").string()},
    };
    const std::vector<std::string> setBefore = test::FolderNames(Set());
    for (const auto& command : commands) {
        const std::string label = command.size() > 2 ? command[1] + " " + command[2] : command[0];
        test::ChildProcess child = Child(command, Tmp(), Errors());
        const int status = child.WaitEnd(kEndsWithinMs);
        ASSERT_NE(status, -1) << label << ": still running";
        // A pipe where a file or a portion should be is trouble (2); a set whose data runs past
        // its header's size is damaged (1), and the self-rebuilders fail (1).
        const bool damaged = command.size() > 2 && command[2] == (Set() / "S.1").string();
        const int expected = command.size() <= 2 || damaged ? 1 : 2;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << label;
        EXPECT_TRUE(fs::is_empty(Dest())) << label;
        EXPECT_TRUE(fs::is_empty(Tmp())) << label;
        EXPECT_EQ(test::FolderNames(Set()), setBefore) << label;
    }
}

}  // namespace
}  // namespace zarnik
