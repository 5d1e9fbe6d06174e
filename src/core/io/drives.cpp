// SPDX-License-Identifier: MIT
#include "core/io/drives.h"

#include <sys/stat.h>

namespace zarnik {

// Gives drive types their fixed words and supplies the stat-based device number that a Drives
// implementation may override.
std::string DriveTypeName(DriveType type) {
    switch (type) {
        case DriveType::Removable:
            return "floppy";
        case DriveType::Fixed:
            return "hard";
        case DriveType::Remote:
            return "network";
        case DriveType::CdRom:
            return "cdrom";
        case DriveType::Ram:
            return "ram";
        // Leaves the switch for the last return, which also answers a value outside the enum.
        case DriveType::Missing:
            break;
    }
    return "does not exist";
}

// stat follows symbolic links, so a link answers with its target's device.
std::uint64_t Drives::Device(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_dev);
}

}  // namespace zarnik
