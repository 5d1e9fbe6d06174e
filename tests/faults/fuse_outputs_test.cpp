// SPDX-License-Identifier: MIT
// zarnik-cli on a FUSE folder (bindfs), whose renames cannot refuse to replace a file and which
// has no unnamed files: a split with recovery data, a repair of removed portions and one of a
// damaged portion work there as on a local disk, and leave no temporary file behind.
//
// The mount is made in a mount namespace of this test program's own where the system allows it,
// under the test's own temporary folder, and is unmounted at the end whatever happens; the
// tests skip where it cannot be made (not root, no /dev/fuse, no bindfs).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mount_namespace.h"
#include "noise.h"
#include "process_runner.h"
#include "temp_dir.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(ZARNIK_BIN_DIR) + "/zarnik-cli";

// `folder` seen through bindfs at `mountPoint`, unmounted when the object goes. bindfs runs in
// the foreground as this program's child and is told to end when this program does, which it
// does by unmounting: not even a killed test leaves the mount behind.
class FuseMirror {
public:
    FuseMirror(const fs::path& folder, const fs::path& mountPoint) : m_path(mountPoint) {
        if (::geteuid() != 0) {
            m_refusal = "a FUSE mount needs root";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_refusal = "no /dev/fuse here";
            return;
        }
        // Where this program may have a mount namespace of its own, nobody else sees the mount.
        (void)MountNamespaceRefusal();
        fs::create_directories(folder);
        fs::create_directories(mountPoint);
        // Read by poll: a change of this namespace's mounts wakes it, with no timing.
        const int mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        const std::string errors = (mountPoint.parent_path() / "bindfs.err").string();
        const std::vector<std::string> argv = {"bindfs", "-f", folder.string(), mountPoint.string()};
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_server = mounts >= 0 ? ::fork() : -1;
        if (m_server == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) {
                ::_exit(126);
            }
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        const int server = m_server > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, m_server, 0)) : -1;
        // Until the folder is on another device, or bindfs has ended without mounting it.
        // The bound only keeps a broken system from hanging the test.
        while (server >= 0 && !(m_mounted = OnItsOwnDevice())) {
            pollfd p[2] = {{mounts, POLLPRI, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 10000) <= 0 || p[1].revents != 0) {
                m_mounted = OnItsOwnDevice();
                break;
            }
        }
        for (const int fd : {mounts, server}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!m_mounted) {
            m_refusal = "bindfs could not mount: " + ReadFile(errors);
            Unmount();
        }
    }
    ~FuseMirror() { Unmount(); }
    FuseMirror(const FuseMirror&) = delete;
    FuseMirror& operator=(const FuseMirror&) = delete;

    // Empty once mounted; else why not.
    const std::string& Refusal() const { return m_refusal; }
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    bool OnItsOwnDevice() const {
        struct stat inner {
        }, outer{};
        return ::stat(m_path.c_str(), &inner) == 0 && ::stat(m_path.parent_path().c_str(), &outer) == 0 &&
               inner.st_dev != outer.st_dev;
    }
    void Unmount() {
        // A mount that cannot go at once (a file still open in it) is detached; the server,
        // told to end, unmounts what is left of it.
        if (m_mounted && ::umount2(m_path.c_str(), 0) != 0) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
        m_mounted = false;
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            int status = 0;
            ::waitpid(m_server, &status, 0);
            m_server = -1;
        }
    }

    fs::path m_path;
    pid_t m_server = -1;
    bool m_mounted = false;
    std::string m_refusal;
};

// A 500,000-byte file split on the FUSE folder into five 100,000-byte portions (and a short
// sixth) with recovery data for any two of them.
class FuseOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mirror.Refusal().empty()) {
            GTEST_SKIP() << mirror.Refusal();
        }
        WriteFile(mirror / "R.BIN", Noise(500000, 7));
        split = Cli({"split", "R.BIN", "--size", "100000", "--recovery", "2p", "--quiet"});
        for (const std::string& name : Names()) {
            if (name.rfind("R.BIN.", 0) == 0 && name.find("par2") == std::string::npos) {
                portions[name] = ReadFile(mirror / name);
            }
        }
    }

    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        ProcessOptions options;
        options.workDir = mirror.path();
        return RunProcess(args, options);
    }
    // The folder's names, hidden ones included.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mirror.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // No temporary file of a split or a repair is left: every name is the source's or the set's.
    void ExpectOnlyTheSet() const {
        for (const std::string& name : Names()) {
            EXPECT_EQ(name.rfind("R.BIN", 0), 0u) << name;
        }
    }

    TempDir dir;
    FuseMirror mirror{dir / "backing", dir / "fuse"};
    ProcessResult split;
    std::map<std::string, std::string> portions;
};

TEST_F(FuseOutputs, ASplitWithRecoveryDataIsWholeAndReadByPar2) {
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_EQ(portions.size(), 6u);
    EXPECT_TRUE(fs::exists(mirror / "R.BIN.par2"));
    ExpectOnlyTheSet();
    if (RunShell("command -v par2 >/dev/null").exitCode != 0) {
        GTEST_SKIP() << "par2 is not installed";
    }
    ProcessOptions options;
    options.workDir = mirror.path();
    const ProcessResult verify = RunProcess({"par2", "verify", "R.BIN.par2"}, options);
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
}

// Two portions removed, or one damaged: the repair puts back each byte for byte, the damaged
// one in place of the file it checked.
TEST_F(FuseOutputs, RepairRestoresRemovedAndDamagedPortions) {
    ASSERT_EQ(split.exitCode, 0) << split.err;
    struct Row {
        const char* name;
        std::vector<std::string> removed;
        std::string damaged;
    };
    const Row rows[] = {
        {"two portions removed", {"R.BIN.2", "R.BIN.5"}, ""},
        {"a damaged portion", {}, "R.BIN.3"},
        {"the first portion removed and another damaged", {"R.BIN.1"}, "R.BIN.4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::string& name : row.removed) {
            ASSERT_TRUE(fs::remove(mirror / name));
        }
        if (!row.damaged.empty()) {
            std::string bytes = portions[row.damaged];
            bytes[5000] = static_cast<char>(bytes[5000] ^ 0x5A);
            WriteFile(mirror / row.damaged, bytes);
        }
        const ProcessResult repair = Cli({"repair", "R.BIN.6", "--quiet"});
        EXPECT_EQ(repair.exitCode, 0) << repair.err;
        for (const auto& [name, bytes] : portions) {
            EXPECT_TRUE(ReadFile(mirror / name) == bytes) << name;
        }
        ExpectOnlyTheSet();
    }
}

}  // namespace
}  // namespace zarnik::test
