// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::test {

// Runs `args` (the program's path first) on a pseudo-terminal of its own, in `workDir` (empty:
// the test's own folder), as a person at a terminal would: after each prompt of `dialogue` is
// shown it types that prompt's line. Everything the program showed after the last prompt
// typed to (all of it without prompts), and its exit status (-1 when it did not exit).
// `atPrompt`, when given, is called with the terminal each time a prompt shows, before its line
// is typed.
inline std::pair<std::string, int> RunOnTerminal(
    const std::vector<std::string>& args, const std::filesystem::path& workDir,
    const std::vector<std::pair<std::string, std::string>>& dialogue,
    const std::function<void(int terminal)>& atPrompt = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (workDir.empty() || ::chdir(workDir.c_str()) == 0) {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    std::string shown;
    char buffer[256];
    const auto readSome = [&] {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) {
            shown.append(buffer, static_cast<std::size_t>(n));
        }
        return n > 0;
    };
    for (const auto& [prompt, line] : dialogue) {
        while (shown.find(prompt) == std::string::npos && readSome()) {
        }
        shown.clear();
        if (atPrompt) {
            atPrompt(terminal);
        }
        EXPECT_EQ(::write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    while (readSome()) {
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace zarnik::test
