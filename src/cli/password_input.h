// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "core/sealed/secret.h"

namespace zarnik::cli {

// Where the password of a password-protected set comes from: the terminal (/dev/tty, without
// echo), a file, or a descriptor a script opened. Never the command line: every user of the
// machine can read a process's arguments (ps, /proc/PID/cmdline).
struct PasswordSource {
    bool encrypt = false;  // split --encrypt
    std::optional<std::filesystem::path> file;
    std::optional<int> descriptor;
    bool onCommandLine = false;  // --password[=...] was given: refused

    // Whether a split is to be sealed.
    bool Wanted() const { return encrypt || file || descriptor; }
};

// Takes one of the password options into `source`; true when `option` was one of them.
// `exit` is set (usage error said) when its value is bad.
bool TakePasswordOption(const GivenOption& option, Command command, PasswordSource& source,
                        std::optional<int>& exit);
// After the options: the refusal of a password on the command line, and of two sources at
// once. Empty when the sources are good, else the exit status.
std::optional<int> CheckPasswordSource(const PasswordSource& source, Command command);

// Gets the password: from the file or the descriptor as given, else asked on the terminal
// (twice for a new set, which must agree). False, with the reason said, when there is none.
enum class PasswordUse { NewSet, OpenSet };
bool ObtainPassword(const PasswordSource& source, PasswordUse use, sealed::Password& password);

// Whether the set that `portion` belongs to is password-protected: its first portion starts
// with the sealed marker, or holds it behind its stub. False when it cannot be read (the
// command then says why).
bool SetIsSealed(const std::filesystem::path& portion);

}  // namespace zarnik::cli
