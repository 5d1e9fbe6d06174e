// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace zarnik {

// The folder that holds the running program (its executable with every link resolved); the
// current folder when that cannot be read.
std::filesystem::path ExecutableFolder();

// Where the program in `programFolder` finds its data file `name` (a stub data file, a help
// page, the logo): beside the program first, as in the build tree, then in the installed
// folders relative to it (../lib/zarnik for the stubs, ../share/zarnik for the rest, with the
// library and data folders the build was configured with), as in an installed tree under any
// prefix. When neither holds the file, the
// path beside the program: the first place looked at, which a message about the missing
// file names.
std::filesystem::path DataFilePath(const std::filesystem::path& programFolder, std::string_view name);

}  // namespace zarnik
