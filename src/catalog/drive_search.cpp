// SPDX-License-Identifier: MIT
#include "catalog/drive_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/drives.h"
#include "core/format.h"

namespace zarnik {
namespace {

struct Entry {
    std::string name;
    bool folder = false;
};

class Walker {
public:
    Walker(dev_t device, const FoundFileCallback& found, const PumpCallback& pump)
        : m_device(device), m_found(found), m_pump(pump) {}

    // Walks the folder open at `fd` (taken over) when it lies on the walk's filesystem and is
    // not one of the folders being walked already. A bind mount can make a folder its own
    // descendant on the same filesystem; remembering only the open chain keeps the memory to
    // the depth of the tree, not its size.
    void Walk(int fd, const std::filesystem::path& path) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != m_device ||
            !m_open.insert(st.st_ino).second) {
            ::close(fd);
            return;
        }
        Folder(fd, path);
        m_open.erase(st.st_ino);
    }

private:
    void Folder(int fd, const std::filesystem::path& path) {
        m_pump();
        const std::vector<Entry> entries = Read(fd);
        for (const Entry& entry : entries) {
            if (entry.folder) {
                Enter(path / entry.name);
            } else if (IsNumberedFirstPortion(entry.name)) {
                m_found(path / entry.name);
            }
            m_pump();
        }
    }

    // Opens a subfolder without following a link in its last component, and walks it when it
    // lies on the same filesystem and has not been walked yet. The folder's own descriptor is
    // checked, so a folder swapped for a link after the listing is not followed either.
    void Enter(const std::filesystem::path& path) {
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return;
        }
        Walk(fd, path);
    }

    // Lists the folder (closing `fd`); its entries sorted by name. Only folders and regular
    // files matter: links, pipes, sockets and devices are neither entered nor reported.
    static std::vector<Entry> Read(int fd) {
        std::vector<Entry> entries;
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr) {
            ::close(fd);
            return entries;
        }
        while (const dirent* item = ::readdir(dir)) {
            const std::string_view name = item->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            unsigned char type = item->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
            }
            if (type == DT_DIR || type == DT_REG) {
                entries.push_back(Entry{std::string(name), type == DT_DIR});
            }
        }
        // The listing is closed before any subfolder is opened: a deep tree holds one
        // descriptor at a time.
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return entries;
    }

    dev_t m_device;
    const FoundFileCallback& m_found;
    const PumpCallback& m_pump;
    std::set<ino_t> m_open;
};

}  // namespace

void SearchForSplitFiles(const std::filesystem::path& root, const FoundFileCallback& found,
                         const PumpCallback& pump) {
    if (root.empty()) {
        return;
    }
    int fd = -1;
    do {
        fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    Walker(st.st_dev, found, pump).Walk(fd, root);
}

std::filesystem::path SearchRoot(const std::filesystem::path& treeFolder, Drives& drives) {
    if (treeFolder.empty() || treeFolder == "?") {
        return {};
    }
    return drives.Root(treeFolder);
}

}  // namespace zarnik
