// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "commands/messages.h"
#include "core/engine/engine_context.h"
#include "lang/translation_table.h"

namespace zarnik::cli {

// "en" gives 0, "fr" gives 1; empty when unknown.
std::optional<int> ParseLanguage(std::string_view text);

// `text` as the terminal is given it: its control characters written out (\n, \r and \t;
// the other C0 controls and DEL as \xHH; the C1 controls of UTF-8 as \u00HH) and every byte
// that is no UTF-8 as \xHH, so that a name taken from a file or a folder cannot move the
// cursor, clear the screen or fake lines on the terminal that shows it. A backslash stays as
// it is: names are shown, not quoted. The self-rebuilder shows names by the same rule.
std::string EscapeControls(std::string_view text);

// The folder of the running program, from which its stub data files are found.
std::filesystem::path ProgramFolder();

// The language of the run's messages (0 English, 1 French) and whether --quiet was given;
// set while the command line is read.
int Language();
void SetLanguage(int language);
bool Quiet();
void SetQuiet(bool quiet);
// The texts of the program's messages, in the run's language.
TranslationTable MessageTable();

// Prints "zarnik-cli: <text>" and the line that points to `command`'s help to stderr;
// returns the bad-usage exit code 2.
int UsageError(const std::string& text, Command command);
// Prints "zarnik-cli: <text>" to stderr: a runtime error.
void ReportError(const std::string& text);
// The same, followed by the system's reason on a line of its own ("  Reason: ..."), in the
// run's language as the C library gives it.
void ReportError(const std::string& text, int error);

class ConsoleHost;

// Whether `folder` is a folder; else message `id` is shown through `ctx`, with the folder
// named under it and the system's reason (no such file, not a folder, no permission).
bool FolderExists(EngineContext& ctx, ConsoleHost& host, const std::filesystem::path& folder,
                  CommandMessage id);

// The exit statuses: 1 only for a set that is damaged or files that differ, 2 for bad usage
// and every other trouble (a file that cannot be read or found, a missing folder, a refusal,
// a cancel, a result that could not be written).
inline constexpr int kExitDamaged = 1;
inline constexpr int kExitTrouble = 2;

// Run first: the C library's messages (the reasons strerror gives) and character type follow
// the locale, the character type in UTF-8 (C.UTF-8 for a locale of another set). Numbers and
// times are never formatted by the locale: LC_NUMERIC and LC_TIME stay "C".
void UseLocaleMessages();
// After an explicit --lang: the system's reasons are given in that language too where the
// system has it (English always; French where a French locale is installed).
void UseSystemMessagesIn(int language);

// The reader of standard output went away (EPIPE). Nothing more is said about it; the program
// then ends as a pipe's writer does, by SIGPIPE (status 141 in a shell), once every file it
// was making is cleaned up.
void NoteBrokenPipe();
bool BrokenPipe();

// "zarnik-cli 1.5" and the zlib version, on stdout.
void PrintVersion();

// Standard output carries the results. Every result is written through PrintResult, so that
// one that cannot be written (a full disk, a closed stdout) is said at once on stderr,
// "zarnik-cli: write error: REASON", and the program then ends with exit code 2; a reader
// that went away is not told (NoteBrokenPipe).
void PrintResult(std::string_view text);
// A result that only says that all went well: left out under --quiet.
void PrintSuccess(std::string_view text);
// Run first: a standard descriptor (0, 1 or 2) that is closed is opened on /dev/null for
// reading only. No file the program opens then takes its number, and a result written to a
// closed stdout fails (EBADF) instead of going into that file.
void GuardStandardDescriptors();
// Whether standard input was closed when the program started (GuardStandardDescriptors then
// put /dev/null in its place): no data can come from it.
bool StandardInputWasClosed();
// Flushes and closes stdout: `code`, or 2 when a result could not be written and `code` was
// 0. After a broken pipe it does not return: the program ends by SIGPIPE.
int FinishStandardOutput(int code);

}  // namespace zarnik::cli
