// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_options.h"

namespace zarnik::cli {

// The terminal program's own texts (help, usage errors, its notes on pipes), English and
// French, as a table's flat list: key, English, French.
std::span<const std::string_view> CliTableWords();

// A text of the terminal's table in the run's language.
std::string Text(std::string_view key);
// `text` with %1, %2 ... replaced by `values`.
std::string Fill(std::string text, std::initializer_list<std::string> values);

// The help of `command` (Command::None: the program's), in the run's language: "Usage:"
// lines, what it does, and its options as a table within 80 columns.
std::string HelpText(Command command);

}  // namespace zarnik::cli
