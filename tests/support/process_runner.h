// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::test {

// How a program is started. Its input is always /dev/null, so it never waits on a person.
struct ProcessOptions {
    ProcessOptions() {}                    // not an aggregate: a braced list of strings is an environment
    std::filesystem::path workDir;         // empty: the test's own working folder
    std::filesystem::path tmpDir;          // the program's TMPDIR; empty: inherited
    std::vector<std::string> environment;  // "NAME=value" entries on top of the test's own
    // Whether stdout and stderr are kept for Finish. Without, stdout goes to /dev/null and
    // stderr to `errorFile` (or /dev/null): for a program a test signals while it runs.
    bool capture = true;
    bool mergeErrors = false;         // stderr into the captured stdout
    std::filesystem::path errorFile;  // only without capture
    // Instead of a captured stdout: the program starts with no stdout at all (descriptor 1
    // closed), or with `outputFile` (such as /dev/full) opened for writing as its stdout.
    bool closeOutput = false;
    std::filesystem::path outputFile;
};

struct ProcessResult {
    int status = -1;    // the wait status
    int exitCode = -1;  // -1 when the program did not end normally (a signal ended it)
    std::string out, err;
};

// One program run by a test: started at construction, killed at destruction if still running.
// The program is found on PATH unless argv[0] names a path; no shell is involved.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {}) {
        // Everything the child needs is prepared here: after the fork it only calls the system.
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        const std::string tmp = options.tmpDir.string();
        const std::string errorFile = options.errorFile.empty() ? "/dev/null" : options.errorFile.string();
        const std::string outputFile = options.outputFile.string();
        int out[2] = {-1, -1};
        int err[2] = {-1, -1};
        if (options.capture && (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) {
                ::_exit(126);
            }
            if (!tmp.empty()) {
                ::setenv("TMPDIR", tmp.c_str(), 1);
            }
            for (const std::string& entry : options.environment) {
                ::putenv(const_cast<char*>(entry.c_str()));
            }
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            if (options.capture) {
                ::dup2(out[1], STDOUT_FILENO);
                ::dup2(options.mergeErrors ? out[1] : err[1], STDERR_FILENO);
            } else {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            }
            if (options.closeOutput) {
                ::close(STDOUT_FILENO);
            } else if (!outputFile.empty()) {
                ::dup2(::open(outputFile.c_str(), O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
            }
            if (null > STDERR_FILENO) {
                ::close(null);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (options.capture) {
            ::close(out[1]);
            ::close(err[1]);
            m_out = out[0];
            m_err = err[0];
        }
        if (m_pid > 0) {
            m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
        }
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_pidfd, m_out, m_err}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // The program's process number while it runs (-1 once it has been waited for).
    pid_t Pid() const { return m_pid; }
    void Signal(int signal) const {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
        }
    }

    // Waits at most `ms` (no limit when negative) for the program to end: its wait status,
    // or -1 when it is still running (it is then killed at destruction).
    int WaitEnd(int ms) {
        if (m_pid <= 0) {
            return -1;
        }
        pollfd p{m_pidfd, POLLIN, 0};
        if ((m_pidfd >= 0 || ms >= 0) && ::poll(&p, 1, ms) != 1) {
            return -1;
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

    // Reads the captured streams to their end and waits for the program.
    ProcessResult Finish() {
        ProcessResult r;
        std::pair<int*, std::string*> streams[2] = {{&m_out, &r.out}, {&m_err, &r.err}};
        while (m_out >= 0 || m_err >= 0) {
            pollfd p[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (p[i].fd < 0 || p[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    streams[i].second->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(*streams[i].first);
                    *streams[i].first = -1;
                }
            }
        }
        r.status = WaitEnd(-1);
        r.exitCode = r.status >= 0 && WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
        return r;
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_out = -1;
    int m_err = -1;
};

// A FIFO whose buffer is already full, for a program's error stream (ProcessOptions::errorFile):
// the program stops at its first message and stays there until it is killed. A test holds a
// program at that point without any timing.
class FullPipe {
public:
    explicit FullPipe(std::filesystem::path path) : m_path(std::move(path)) {
        if (::mkfifo(m_path.c_str(), 0600) != 0) {
            return;
        }
        // Open for reading too, so that the program's open does not wait for a reader.
        m_fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const char block[4096] = {};
        // Whole blocks while they fit, then single bytes to the last free one.
        while (m_fd >= 0 && ::write(m_fd, block, sizeof block) > 0) {
        }
        while (m_fd >= 0 && ::write(m_fd, block, 1) > 0) {
        }
    }
    ~FullPipe() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        ::unlink(m_path.c_str());
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    bool Ready() const { return m_fd >= 0; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// Runs a program to its end and returns what it wrote.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, ProcessOptions options = {}) {
    options.capture = true;
    return ChildProcess(argv, options).Finish();
}

// The same with "NAME=value" entries added to the environment and, when given, another
// working folder.
inline ProcessResult RunProcess(const std::vector<std::string>& argv,
                                const std::vector<std::string>& environment,
                                const std::filesystem::path& workDir = {}) {
    ProcessOptions options;
    options.environment = environment;
    options.workDir = workDir;
    return RunProcess(argv, options);
}

// Runs a shell command line to its end: for arguments quoted in the text, pipes and programs
// found on the PATH.
inline ProcessResult RunShell(const std::string& command, ProcessOptions options = {}) {
    return RunProcess({"/bin/sh", "-c", command}, std::move(options));
}

// The text in single quotes for a shell command line.
inline std::string ShellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The number of a process that has surely ended: a child that exits at once, waited for.
inline pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}

#ifdef ZARNIK_BIN_DIR
// Runs the terminal program of this build with `args`, already quoted for the shell.
inline ProcessResult RunCli(const std::string& args, ProcessOptions options = {}) {
    return RunShell("exec " + ShellQuoted(std::string(ZARNIK_BIN_DIR) + "/zarnik-cli") + " " + args,
                    std::move(options));
}
#endif

}  // namespace zarnik::test
