// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_options.h"

namespace zarnik::cli {

// Each command takes its read command line and returns the exit status: 0 success, 1 a
// failure the user was told about (or files that differ, for compare), 2 bad usage or, for
// compare, trouble reading a file.
int RunSplit(const CommandLine& line);
int RunInfo(const CommandLine& line);
int RunRebuild(const CommandLine& line);
int RunCompare(const CommandLine& line);
int RunList(const CommandLine& line);
int RunSearch(const CommandLine& line);
int RunVerify(const CommandLine& line);
int RunRepair(const CommandLine& line);

// The one operand of info, verify, repair, list and search (`name` names it when it is
// missing); false, after the usage error, when there is not exactly one.
bool OneOperand(const CommandLine& line, const char* name, std::string& operand, int& exit);

}  // namespace zarnik::cli
