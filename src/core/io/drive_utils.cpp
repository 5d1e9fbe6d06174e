// SPDX-License-Identifier: MIT
#include "core/io/drive_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

namespace zarnik {
namespace {

// Erases below the open folder `dirFd`, which lies on device `device`. The folder's entries
// are read first and then removed, so that removing does not disturb the listing.
bool EraseBelow(int dirFd, dev_t device, bool remove) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        // Names that begin with a dot ("." and "..", and hidden files such as .PROFILE) stay.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);

    bool result = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // Another filesystem mounted here is not part of this drive.
            if (st.st_dev != device) {
                result = false;
                continue;
            }
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                result = false;
                continue;
            }
            const bool emptied = EraseBelow(child, device, remove);
            ::close(child);
            result = result && emptied;
            if (emptied && remove && ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
                // A folder that cannot be removed ends the erase.
                return false;
            }
        } else {
            // Links, devices and ordinary files alike: the entry goes, never its target.
            result = ::unlinkat(dirFd, name.c_str(), 0) == 0 && result;
        }
    }
    return result;
}

bool IsMountRoot(const std::filesystem::path& folder, const struct stat& st) {
    struct stat parent {};
    const std::filesystem::path up = folder / "..";
    if (::stat(up.c_str(), &parent) != 0) {
        return true;
    }
    return parent.st_dev != st.st_dev || parent.st_ino == st.st_ino;
}

}  // namespace

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool EraseTree(const std::filesystem::path& folder, bool remove) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const bool result = EraseBelow(fd, st.st_dev, remove);
    ::close(fd);
    if (result && remove && !IsMountRoot(folder, st)) {
        std::error_code ec;
        return std::filesystem::remove(folder, ec);
    }
    return result;
}

void EraseDrive(const std::filesystem::path& root) {
    EraseTree(root, true);
}

}  // namespace zarnik
