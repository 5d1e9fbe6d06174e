// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/format/format.h"

namespace zarnik {

class Drives;

// Called with the full path of each ".1" file, in the order the walk meets them.
using FoundFileCallback = std::function<void(const std::filesystem::path& path)>;
// Called at the start of every folder and after every entry, so that windows keep painting.
using PumpCallback = std::function<void()>;

// Walks every folder below `root`, depth first, entering a subfolder where the listing meets
// it, and reports every regular file whose extension is ".1". Folders named X.1 are searched,
// not reported. The walk reads no file contents. Entries of each folder are taken in the
// order of their names' bytes, so the same tree always gives the same order.
//
// The walk stays on the filesystem that holds `root` and never follows a symbolic link,
// neither to a folder (which could lead back into the walk or across the whole system) nor
// to a file (the link is not the split file; the file it leads to is found where it lies).
// A folder that a bind mount makes its own descendant is not walked again inside itself. Folders that cannot
// be listed are skipped silently. `root` itself may be a link: it is the folder asked for.
void SearchForSplitFiles(const std::filesystem::path& root, const FoundFileCallback& found,
                         const PumpCallback& pump);

// Called at the start of every folder with that folder, and after every entry with an empty
// path; false stops the walk there.
using SearchStepCallback = std::function<bool(const std::filesystem::path& folder)>;

enum class SearchEnd { Finished, Stopped };

// Whether the file at `path` is the first portion of a split set: a regular file named "*.1"
// whose header reads whole (marker, stored path, a size that is a number), or one named
// "*.exe" in any letter case that holds such a header behind one of the stubs of
// `stubSizes` (either system's). A manual page or any other "*.1" file is not one; a file
// that cannot be opened or read is not one either.
bool IsFirstPortion(const std::filesystem::path& path, const StubSizeList& stubSizes);

// The walk of SearchForSplitFiles (same order, same filesystem, no links followed, unreadable
// folders passed over), reporting only the files IsFirstPortion accepts: one per split set,
// whatever its first portion's name. Only the candidates' headers are read. `step` is asked
// at the start of every folder and after every entry whether to go on.
SearchEnd SearchForSplitSets(const std::filesystem::path& root, const StubSizeList& stubSizes,
                             const FoundFileCallback& found, const SearchStepCallback& step);

// The root of the search run from a page whose folder tree shows `treeFolder`: the root of the
// drive that holds it (on this system the mount point of its filesystem). A tree without a
// current folder ("?") gives an empty path, under which nothing is found.
std::filesystem::path SearchRoot(const std::filesystem::path& treeFolder, Drives& drives);

}  // namespace zarnik
