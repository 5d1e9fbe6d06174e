// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/io/drives.h"

namespace zarnik {

// Whether the drive that holds `destination` may be erased now. Asked immediately before
// an erase, because the disk may have changed since the split began (a stick unmounted at
// the next-disk prompt leaves its mount-point folder on the disk below). All must hold:
// the destination still lies on `deviceAtStart`; that device is a removable-media drive;
// the drive's root lies on that device and is its mount point (its parent lies elsewhere);
// and none of `keep` (the system's folders, the program's folder, the source file) lies on
// that device.
bool MayErase(Drives& drives, const std::filesystem::path& destination, std::uint64_t deviceAtStart,
              const std::vector<std::filesystem::path>& keep);

// The folders no erase may touch, whatever the drive says about itself.
std::vector<std::filesystem::path> SystemFolders();

}  // namespace zarnik
