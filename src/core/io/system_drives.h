// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/io/drives.h"

namespace zarnik {

// The drives of this system: a "drive" is the mounted filesystem that holds a path, found
// in /proc/self/mountinfo by the longest mount point that is a prefix of the path.
class SystemDrives : public Drives {
public:
    DriveType Type(const std::filesystem::path& path) override;
    std::int64_t FreeSpace(const std::filesystem::path& path) override;
    std::filesystem::path Root(const std::filesystem::path& path) override;
    void Erase(const std::filesystem::path& path) override;

    struct Mount {
        std::filesystem::path point;
        std::string fsType;
        std::string source;
        std::string device;  // "major:minor"
    };
    // The mount that holds `path` (which must exist), from the text of a mountinfo file.
    static bool FindMount(const std::string& mountinfo, const std::filesystem::path& path, Mount& mount);
    // The drive type of a mount; `removable` tells whether its block device is removable.
    static DriveType TypeOf(const Mount& mount, bool removable);

private:
    static bool RemovableDevice(const std::string& device);
};

}  // namespace zarnik
