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

// `text` with its control characters written out (\xNN for C0 and DEL, \uNNNN for the C1
// controls of UTF-8), so that a name taken from a file cannot move the cursor, clear the
// screen or fake lines on the terminal that shows it.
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

}  // namespace zarnik::cli
