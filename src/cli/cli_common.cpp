// SPDX-License-Identifier: MIT
#include "cli/cli_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "cli/cli_texts.h"
#include "cli/console_host.h"
#include "core/format/data_files.h"
#include "core/split/split_request.h"
#include "zarnik_version.h"

namespace zarnik::cli {

std::optional<int> ParseLanguage(std::string_view text) {
    if (text == "en") {
        return 0;
    }
    if (text == "fr") {
        return 1;
    }
    return std::nullopt;
}

namespace {

// The length of the UTF-8 sequence at `at` (1 to 4), or 0 where the bytes are no UTF-8: a
// lead byte C2 to F4 and its continuation bytes, as DisplayText reads them.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t n = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
    // A sequence cut off by the end of the text counts as no UTF-8; the check also keeps the loop
    // below inside the text.
    if (at + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8Length(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            const auto code = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            out += '\\';
            if (c == '\n' || c == '\r' || c == '\t') {
                out += c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
            } else {
                out += 'x';
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
        } else {
            out.append(text.substr(i, length));
        }
        // After a byte that is no UTF-8 only that byte is passed, so the next one is judged afresh
        // and a valid character right behind it is kept.
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::filesystem::path ProgramFolder() {
    return ExecutableFolder();
}

namespace {

// State of the whole run: ReadCommandLine sets it, and every Text call reads it again.
int g_language = 0;
bool g_quiet = false;

}  // namespace

int Language() {
    return g_language;
}

void SetLanguage(int language) {
    g_language = language;
}

// The returned table keeps the language of this call; a later SetLanguage does not reach it.
TranslationTable MessageTable() {
    TranslationTable table(MainTableWords());
    table.SetActiveLanguage(g_language);
    return table;
}

bool Quiet() {
    return g_quiet;
}

void SetQuiet(bool quiet) {
    g_quiet = quiet;
}

// CommandName gives nullptr for Command::None, and the hint then names the program alone:
// 'zarnik-cli --help' instead of 'zarnik-cli split --help'.
int UsageError(const std::string& text, Command command) {
    const char* name = CommandName(command);
    const std::string program = name != nullptr ? std::string("zarnik-cli ") + name : "zarnik-cli";
    std::fprintf(stderr, "zarnik-cli: %s\n%s\n", text.c_str(), Fill(Text("TryHelp"), {program}).c_str());
    return 2;
}

void ReportError(const std::string& text) {
    std::fprintf(stderr, "zarnik-cli: %s\n", text.c_str());
    std::fflush(stderr);
}

void ReportError(const std::string& text, int error) {
    const std::string reason = MessageTable().Translate("CliFailureReason") + std::strerror(error);
    std::fprintf(stderr, "zarnik-cli: %s\n  %s\n", text.c_str(), reason.c_str());
    std::fflush(stderr);
}

bool FolderExists(EngineContext& ctx, ConsoleHost& host, const std::filesystem::path& folder,
                  CommandMessage id) {
    struct stat st {};
    const int error = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (error == 0) {
        return true;
    }
    host.NoteFailureFolder(folder, error);
    ShowMessage(ctx, id);
    return false;
}

void UseLocaleMessages() {
    ::setlocale(LC_CTYPE, "");
    // Every text of ours is UTF-8: the reasons the C library translates come in it too (an
    // ASCII character type would turn their accents into '?'), and no byte of a UTF-8 name
    // is taken for a letter of another character set.
    if (std::string_view(::nl_langinfo(CODESET)) != "UTF-8") {
        ::setlocale(LC_CTYPE, "C.UTF-8");
    }
    ::setlocale(LC_MESSAGES, "");
}

void UseSystemMessagesIn(int language) {
    if (language == 0) {
        // Under "C" the C library speaks English and, as gettext does, ignores LANGUAGE.
        ::setlocale(LC_MESSAGES, "C");
        return;
    }
    const std::string_view current = ::setlocale(LC_MESSAGES, nullptr);
    if (!current.starts_with("fr")) {
        // A locale that is not installed leaves the messages as they were.
        ::setlocale(LC_MESSAGES, "fr_FR.UTF-8");
    }
    // LANGUAGE, when set, comes before the locale: it would keep another language.
    ::setenv("LANGUAGE", "fr", 1);
}

namespace {
bool g_brokenPipe = false;
}  // namespace

void NoteBrokenPipe() {
    g_brokenPipe = true;
}

bool BrokenPipe() {
    return g_brokenPipe;
}

void PrintVersion() {
    PrintResult(std::string("zarnik-cli " ZARNIK_VERSION "\nzlib ") + zlibVersion() + "\n");
}

namespace {

void ReportWriteError(int error) {
    if (error == EPIPE) {
        NoteBrokenPipe();
        return;
    }
    ReportError(Fill(Text("ErrWrite"), {std::strerror(error)}));
}

}  // namespace

void PrintResult(std::string_view text) {
    // A stream that failed has been reported, and what follows would only be lost too.
    if (std::ferror(stdout) != 0) {
        return;
    }
    // Flushed at once: the reason of a failed write is known only right after it.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        ReportWriteError(errno);
    }
}

void PrintSuccess(std::string_view text) {
    if (!g_quiet) {
        PrintResult(text);
    }
}

namespace {
// Set once, before anything else runs.
bool g_stdinClosed = false;
}  // namespace

void GuardStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            g_stdinClosed = g_stdinClosed || fd == STDIN_FILENO;
            // The lowest free number is this one.
            const int opened = ::open("/dev/null", O_RDONLY);
            if (opened >= 0 && opened != fd) {
                ::close(opened);
            }
        }
    }
}

bool StandardInputWasClosed() {
    return g_stdinClosed;
}

int FinishStandardOutput(int code) {
    const int failure = code != 0 ? code : kExitTrouble;
    int result = code;
    if (std::ferror(stdout) != 0) {
        result = failure;
    } else if (std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
        ReportWriteError(errno);
        result = failure;
    }
    if (g_brokenPipe) {
        std::fflush(stderr);
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return result;
}

}  // namespace zarnik::cli
