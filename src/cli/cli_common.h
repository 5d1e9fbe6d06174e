#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace zarnik::cli {

// Portion sizes as the terminal names them: 720K, 1.44M, 1.63M (the three floppy sizes of
// the Config page), "free" (kFreeSpacePortion) or a number of bytes. Empty when unknown.
std::optional<std::int64_t> ParsePortionSize(std::string_view text);

// "en" gives 0, "fr" gives 1; empty when unknown.
std::optional<int> ParseLanguage(std::string_view text);

// `text` with its control characters written out (\xNN for C0 and DEL, \uNNNN for the C1
// controls of UTF-8), so that a name taken from a file cannot move the cursor, clear the
// screen or fake lines on the terminal that shows it.
std::string EscapeControls(std::string_view text);

// The folder of the running program, from which its stub data files are found.
std::filesystem::path ProgramFolder();

// Walks the words of a command: options with a value, flags, and positional words.
class ArgReader {
public:
    explicit ArgReader(const Args& args) : m_args(args) {}
    bool Done() const { return m_index >= m_args.size(); }
    const std::string& Next() { return m_args[m_index++]; }
    // The value after an option; false (and a message on stderr) when it is missing.
    bool Value(const std::string& option, std::string& value);

private:
    const Args& m_args;
    std::size_t m_index = 0;
};

// Prints "zarnik-cli: <text>" and the usage to stderr; returns the bad-usage exit code 2.
int BadUsage(const std::string& text);

}  // namespace zarnik::cli
