// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace zarnik::cli {

// Portion sizes as the terminal names them: 720K, 1.44M, 1.63M (the three floppy sizes of
// the Config page), "free" (kFreeSpacePortion), a number of bytes, or a whole number with a
// K, M or G suffix in powers of 1024 (25M is 26,214,400 bytes). Empty when unknown.
std::optional<std::int64_t> ParsePortionSize(std::string_view text);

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

// Walks the words of a command: options with a value, flags, and positional words. A "--"
// ends the options: every word after it is positional, even one that starts with '-'.
class ArgReader {
public:
    ArgReader(const Args& args, const char* usage) : m_args(args), m_usage(usage) {}
    bool Done();
    const std::string& Next() { return m_args[m_index++]; }
    // Whether `word`, just read, is an option rather than a positional word ("-" alone names
    // standard input or output and is positional).
    bool IsOption(const std::string& word) const { return !m_literal && word.size() > 1 && word[0] == '-'; }
    // The value after an option; false (and the message and usage on stderr) when it is missing.
    bool Value(const std::string& option, std::string& value);
    // The words every command takes: -h/--help, --version, --lang en|fr and, for the commands
    // that run long, --quiet. Returns true when `word` was one of them; `exit` is then set
    // when the command must end with that code (after help, version or a bad value).
    bool Common(const std::string& word, int& language, bool* quiet, std::optional<int>& exit);
    // Prints "zarnik-cli: <text>" and this command's usage to stderr; returns 2.
    int Bad(const std::string& text) const;

private:
    const Args& m_args;
    const char* m_usage;
    std::size_t m_index = 0;
    bool m_literal = false;
};

// A flag of one command: its word, and what it sets when given.
struct CommandFlag {
    std::string_view word;
    bool* set;
};

// Reads the words of a command that takes the common options and one operand (a PORTION for
// info and verify, a DIR for list and search), and the command's own `flags`: empty when they
// were read and name one, else the exit code. `operandName` names it in the message about a
// second one, `missing` is the message when there is none.
std::optional<int> ReadOperand(ArgReader& reader, std::string_view operandName, std::string_view missing,
                               std::string& operand, int& language, bool* quiet,
                               std::initializer_list<CommandFlag> flags = {});

// Prints "zarnik-cli: <text>" and `usage` to stderr; returns the bad-usage exit code 2.
int BadUsage(const std::string& text, const char* usage = kUsage);

// "zarnik-cli 1.5" and the zlib version, on stdout.
void PrintVersion();

// Standard output carries the results. Every result is written through PrintResult, so that
// one that cannot be written (a full disk, a closed stdout) is said at once on stderr,
// "zarnik-cli: write error: REASON", and the program then ends with exit code 1.
void PrintResult(std::string_view text);
// Run first: a standard descriptor (0, 1 or 2) that is closed is opened on /dev/null for
// reading only. No file the program opens then takes its number, and a result written to a
// closed stdout fails (EBADF) instead of going into that file.
void GuardStandardDescriptors();
// Flushes and closes stdout: `code`, or 1 when a result could not be written.
int FinishStandardOutput(int code);

}  // namespace zarnik::cli
