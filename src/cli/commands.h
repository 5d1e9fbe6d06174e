// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_context.h"

namespace zarnik::cli {

// Each command takes the words after its name and returns the exit code:
// 0 success, 1 a failure the user was told about, 2 bad usage.
using Args = std::vector<std::string>;

int RunSplit(const Args& args);
int RunInfo(const Args& args);
int RunRebuild(const Args& args);
int RunCompare(const Args& args);
int RunList(const Args& args);
int RunSearch(const Args& args);
int RunVerify(const Args& args);
int RunRepair(const Args& args);

// Usage texts: the program's, for its own --help and bad usage, and each command's, for the
// command's --help (on stdout) and its bad usage (on stderr).
extern const char* const kUsage;
extern const char* const kSplitUsage;
extern const char* const kInfoUsage;
extern const char* const kRebuildUsage;
extern const char* const kCompareUsage;
extern const char* const kVerifyUsage;
extern const char* const kRepairUsage;
extern const char* const kListUsage;
extern const char* const kSearchUsage;

}  // namespace zarnik::cli
