// SPDX-License-Identifier: MIT
#include "core/io/erase_guard.h"

namespace zarnik {

// Decides whether a drive may be erased by comparing device numbers obtained through Drives; the
// first condition that does not hold refuses. SystemFolders supplies paths meant for `keep`.
bool MayErase(Drives& drives, const std::filesystem::path& destination, std::uint64_t deviceAtStart,
              const std::vector<std::filesystem::path>& keep) {
    const std::uint64_t device = drives.Device(destination);
    // An unreachable destination is refused even when deviceAtStart is 0 too.
    if (device == 0 || device != deviceAtStart) {
        return false;
    }
    if (drives.Type(destination) != DriveType::Removable) {
        return false;
    }
    const std::filesystem::path root = drives.Root(destination);
    // Only "/" is its own parent. A root of /mnt/stick passes only if /mnt reports another device.
    if (root.empty() || drives.Device(root) != device || root == root.parent_path() ||
        drives.Device(root.parent_path()) == device) {
        return false;
    }
    for (const std::filesystem::path& path : keep) {
        if (!path.empty() && drives.Device(path) == device) {
            return false;
        }
    }
    return true;
}

std::vector<std::filesystem::path> SystemFolders() {
    return {"/", "/boot", "/home"};
}

}  // namespace zarnik
