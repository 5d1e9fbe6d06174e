// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "lang/text_fill.h"

namespace zarnik::cli {

// A text of the terminal's table in the run's language.
std::string Text(std::string_view key);

// The help of `command` (Command::None: the program's), in the run's language: "Usage:"
// lines, what it does, and its options as a table within 80 columns.
std::string HelpText(Command command);

}  // namespace zarnik::cli
