#pragma once

#include <string>
#include <vector>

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

// Usage text of every command, for --help and bad usage.
extern const char* const kUsage;

}  // namespace zarnik::cli
