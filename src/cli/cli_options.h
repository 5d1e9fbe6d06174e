// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/option_table.h"

namespace zarnik::cli {

// The commands, the options' identities and their rows come from the one table of options.
using options::Argument;
using options::Bit;
using options::Command;
using options::kEveryCommand;
using OptionSpec = options::OptionRow;
using namespace options::option_ids;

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
