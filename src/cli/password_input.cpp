// SPDX-License-Identifier: MIT
#include "cli/password_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "cli/cli_common.h"
#include "cli/cli_texts.h"
#include "core/format/format.h"
#include "core/io/file.h"
#include "core/sealed/sealed_set.h"
#include "core/sealed/verify_sealed.h"

namespace zarnik::cli {
namespace {

// Reads one line from the terminal `fd` with its echo off, into `password` (line end
// dropped). The terminal's settings come back whatever happens.
bool ReadHiddenLine(int fd, const std::string& prompt, sealed::Password& password) {
    // Starting empty matters because the loop below only appends, and a failed prompt then leaves
    // no older password behind.
    password.Clear();
    // The echo goes off before the question shows: what is typed once it shows is never
    // echoed, nor thrown away by the change.
    termios saved{};
    const bool isTerminal = ::tcgetattr(fd, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // With ECHO off, ECHONL still echoes the newline of Enter, so the next prompt or message
        // starts on a line of its own.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (::write(fd, prompt.data(), prompt.size()) < 0) {
        if (isTerminal) {
            ::tcsetattr(fd, TCSAFLUSH, &saved);
        }
        return false;
    }
    bool ok = true;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) {
            ok = false;  // Ctrl+C while asked: no password
            break;
        }
        if (n <= 0) {
            // End of input without a newline still counts when something was typed: "abc" and then
            // the end gives "abc", while the end alone, or a read error, gives no password.
            ok = n == 0 && !password.Empty();
            break;
        }
        if (c == '\n') {
            break;
        }
        if (!password.Append(&c, 1)) {
            ok = false;
            break;
        }
        c = 0;
    }
    if (isTerminal) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    }
    // Tested only after the settings are restored, so this return cannot leave the echo off. The
    // limit counts bytes, not characters: an "é" in UTF-8 takes two.
    if (ok && password.Size() > sealed::Password::kMaxBytes) {
        ReportError(Text("ErrPasswordTooLong"));
        return false;
    }
    return ok;
}

// Opens the controlling terminal itself rather than using standard input or output, which may be
// carrying the data of a split or a rebuild.
bool AskOnTerminal(PasswordUse use, sealed::Password& password) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        ReportError(Text("ErrPasswordNoTerminal"));
        return false;
    }
    bool ok = ReadHiddenLine(fd, Text("PromptPassword"), password);
    // A typing slip in a new set's password would seal it under a password nobody knows, so it is
    // asked twice.
    if (ok && use == PasswordUse::NewSet) {
        sealed::Password again;
        ok = ReadHiddenLine(fd, Text("PromptPasswordAgain"), again);
        if (ok && !again.SameAs(password)) {
            ReportError(Text("ErrPasswordsDiffer"));
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) {
        // After two answers that differ, the first is still in the caller's object; clearing it
        // means a failure hands back nothing usable.
        password.Clear();
    }
    return ok;
}

// Turns the outcome of a read into success or a message. For Failed, errno must still hold that
// read's error when this runs.
bool Report(sealed::PasswordRead read, const std::string& where) {
    switch (read) {
        case sealed::PasswordRead::Ok:
            return true;
        case sealed::PasswordRead::TooLong:
            ReportError(Text("ErrPasswordTooLong"));
            return false;
        case sealed::PasswordRead::Failed:
            ReportError(Fill(Text("ErrPasswordRead"), {where, std::strerror(errno)}));
            return false;
    }
    return false;
}

}  // namespace

// True means only that the option was recognised, even when its value was bad, so callers must
// look at `exit` as well.
bool TakePasswordOption(const GivenOption& option, Command command, PasswordSource& source,
                        std::optional<int>& exit) {
    const std::string value = option.value.value_or("");
    switch (option.id) {
        case kOptEncrypt:
            source.encrypt = true;
            return true;
        case kOptPasswordFile:
            source.file = value;
            return true;
        case kOptPasswordFd: {
            // At most six digits, so the largest value, 999999, fits an int and std::stoi cannot
            // throw. Testing each character also rejects "3x", which std::stoi would read as 3.
            const bool digits =
                !value.empty() && value.size() <= 6 &&
                std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
            // F_GETFD fails on a number that is not an open descriptor, so a wrong one is a usage
            // error before any work starts.
            if (!digits || ::fcntl(std::stoi(value), F_GETFD) < 0) {
                exit = UsageError(Fill(Text("ErrPasswordFd"), {value}), command);
            } else {
                source.descriptor = std::stoi(value);
            }
            return true;
        }
        case kOptPassword:
            source.onCommandLine = true;
            return true;
        default:
            return false;
    }
}

std::optional<int> CheckPasswordSource(const PasswordSource& source, Command command) {
    if (source.onCommandLine) {
        // Said without the value: it must not reach a log either.
        return UsageError(Text("ErrPasswordOnCommandLine"), command);
    }
    // --encrypt is no source of its own, so it may stand beside either of these.
    if (source.file && source.descriptor) {
        return UsageError(Text("ErrPasswordTwoSources"), command);
    }
    return std::nullopt;
}

// `use` matters only at the terminal: a password from a file or descriptor is read once, even for
// a new set.
bool ObtainPassword(const PasswordSource& source, PasswordUse use, sealed::Password& password) {
    if (source.file) {
        return Report(sealed::ReadPasswordFile(*source.file, password),
                      EscapeControls(source.file->native()));
    }
    if (source.descriptor) {
        return Report(sealed::ReadPasswordFrom(*source.descriptor, password),
                      std::to_string(*source.descriptor));
    }
    return AskOnTerminal(use, password);
}

bool SetIsSealed(const std::filesystem::path& portion) {
    // A bare name such as "a.001" has no parent path, so its folder becomes "."; "/x/a.001" gives
    // "/x" and "a.001".
    const std::filesystem::path folder = portion.has_parent_path() ? portion.parent_path() : ".";
    return IsSealedSet(folder, portion.filename().string(), ProgramFolder());
}

}  // namespace zarnik::cli
