#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::test {

// How a program run by RunProcess ended: its exit code (-1 when a signal ended it) and what
// it wrote to standard output and standard error.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `argv` (the program found on PATH unless it names a path) without a shell and without
// a terminal: standard input is /dev/null, `environment` entries ("NAME=value") are set on
// top of the test's own, and `workDir` (when given) is the working folder. Waits for the end.
inline ProcessResult RunProcess(const std::vector<std::string>& argv,
                                const std::vector<std::string>& environment = {},
                                const std::filesystem::path& workDir = {}) {
    ProcessResult result;
    const int out = ::memfd_create("stdout", MFD_CLOEXEC);
    const int err = ::memfd_create("stderr", MFD_CLOEXEC);
    std::vector<char*> args;
    for (const std::string& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = out >= 0 && err >= 0 ? ::fork() : -1;
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        for (const std::string& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
            ::_exit(127);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        pid_t waited = -1;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        result.exitCode = waited == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    for (auto [fd, text] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
        if (fd < 0) {
            continue;
        }
        ::lseek(fd, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            text->append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    return result;
}

}  // namespace zarnik::test
