// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace zarnik {

// True when the path exists and is a folder (a link to a folder counts).
bool IsFolder(const std::filesystem::path& path);

// Deletes every file below `folder` and, with `remove`, every folder emptied on the way and
// `folder` itself. Never follows a symbolic link (a link is removed, never what it points
// to), never enters another filesystem, skips names that begin with "." and never removes
// the root of a filesystem. True when everything was removed.
bool EraseTree(const std::filesystem::path& folder, bool remove);

// Erases the filesystem whose root is `root`: EraseTree with folders removed (the root stays).
void EraseDrive(const std::filesystem::path& root);

}  // namespace zarnik
