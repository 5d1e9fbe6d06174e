// SPDX-License-Identifier: MIT
#pragma once

#include "cli/cli_options.h"

namespace zarnik::cli {

// Each command takes its read command line and returns the exit status: 0 success, 1 only a
// set that is damaged or files that differ (and a search that finds nothing), 2 bad usage and
// every other trouble (kExitDamaged, kExitTrouble).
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
