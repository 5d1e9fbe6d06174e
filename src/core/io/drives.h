// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zarnik {

enum class DriveType { Removable, Fixed, Remote, CdRom, Ram, Missing };

// "floppy", "hard", "network", "cdrom", "ram" or "does not exist": the same in both languages.
std::string DriveTypeName(DriveType type);

// Questions about the drive (on this system: the mounted filesystem) that holds a path.
class Drives {
public:
    virtual ~Drives() = default;
    virtual DriveType Type(const std::filesystem::path& path) = 0;
    // Free bytes available to the user, or -1 when the drive cannot be queried.
    virtual std::int64_t FreeSpace(const std::filesystem::path& path) = 0;
    // The root of the drive (the mount point) that holds the path.
    virtual std::filesystem::path Root(const std::filesystem::path& path) = 0;
    // Erases every file and folder of the drive that holds the path; failures are ignored.
    virtual void Erase(const std::filesystem::path& path) = 0;
    // The device that holds the path (its st_dev), or 0 when the path cannot be reached.
    virtual std::uint64_t Device(const std::filesystem::path& path);
};

}  // namespace zarnik
