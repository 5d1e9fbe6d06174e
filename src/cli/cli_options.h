// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarnik::cli {

enum class Command { None, Split, Info, Rebuild, Compare, Verify, Repair, List, Search };

// The commands as bits of an option's `commands` mask.
inline constexpr unsigned Bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
inline constexpr unsigned kEveryCommand = ~0u;

// An option's identity: its short letter when it has one, else a number above any letter.
enum OptionId : int {
    kOptCompress = 'c',
    kOptDest = 'd',
    kOptOverwrite = 'f',
    kOptHelp = 'h',
    kOptOutput = 'o',
    kOptQuiet = 'q',
    kOptSize = 's',
    kOptThreads = 't',
    kOptVersion = 256,
    kOptLang,
    kOptSelfRebuilding,
    kOptChecksum,
    kOptRecovery,
    kOptIgnoreChecksum,
    kOptName,
    kOptParts,
    // Password protection (cli/password_input.h).
    kOptEncrypt,
    kOptPasswordFile,
    kOptPasswordFd,
    kOptPassword,
};

enum class Argument { None, Required, Optional };

// One option of the terminal program: its names, what it takes, the commands that take it
// (kEveryCommand: a global option, given before or after the command) and its line in the
// help. Every option lives in this one table; parsing, the help's option lists and the
// abbreviation rules all read it.
struct OptionSpec {
    const char* name;  // the long name, without "--"
    Argument argument;
    int id;  // an OptionId
    unsigned commands;
    const char* valueName;  // "DIR" in "--dest=DIR"; nullptr without a value
    const char* helpKey;    // the key of its help text in the terminal's texts
};
std::span<const OptionSpec> OptionTable();

// The command's word and its option-free name for messages ("split"); nullptr for None.
const char* CommandName(Command command);

struct GivenOption {
    int id;
    std::optional<std::string> value;
};

// A command line read: the command, its options in the order given and its operands.
struct CommandLine {
    Command command = Command::None;
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Reads argv with getopt_long: the global options first, then the command's word, then the
// command's options (globals included) in any order among its operands. Sets the language
// (--lang, else the locale) and --quiet for the rest of the run. Returns the exit code when
// the program ends here: 0 after --help or --version, 2 after bad usage (said on stderr).
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line);

}  // namespace zarnik::cli
