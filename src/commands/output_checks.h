// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/rebuild/rebuild_job.h"

namespace zarnik {

// Whether two paths lead to one file: the same device and inode once links are followed.
// False when either cannot be reached.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether writing `output` would touch the set being rebuilt: it leads to the first portion or
// to any numbered portion (through a link or a hard link as well as by its name), or it is
// named like a portion of the set, in any letter case, in the set's own folder. The answer is
// the name of that portion (as the set's folder spells it, or as `output` does where only its
// name matches); nothing when writing `output` leaves the set alone.
std::optional<std::string> PortionOfSet(const RebuildJob& job, const std::filesystem::path& output);

// What a name given for a rebuilt file may become.
enum class OutputName {
    // Free, a regular file, or a link that leads to one or to nothing: the file may take it
    // (an existing one only with the person's agreement).
    Usable,
    // In /dev, /proc or /sys (by its text, or once links in its folder are followed): such a
    // name is never replaced, whatever it leads to.
    SystemName,
    // A folder, device, pipe or socket, or a link to one.
    NotRegular,
};
OutputName ClassifyOutputName(const std::filesystem::path& output);

}  // namespace zarnik
