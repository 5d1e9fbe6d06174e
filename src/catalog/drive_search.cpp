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

#include "catalog/header_probe.h"
#include "core/io/drives.h"
#include "core/io/file.h"

namespace zarnik {
namespace {

struct Entry {
    std::string name;
    bool folder = false;
};

using CandidateFilter = std::function<bool(const std::filesystem::path& path)>;

class Walker {
public:
    // `wanted` decides which regular files are reported; `step` is asked at the start of every
    // folder and after every entry whether the walk goes on.
    Walker(dev_t device, const CandidateFilter& wanted, const FoundFileCallback& found,
           const SearchStepCallback& step)
        : m_device(device), m_wanted(wanted), m_found(found), m_step(step) {}

    bool Stopped() const { return m_stopped; }

    // Walks the folder open at `fd` (taken over) when it lies on the walk's filesystem and is
    // not one of the folders being walked already. A bind mount can make a folder its own
    // descendant on the same filesystem; remembering only the open chain keeps the memory to
    // the depth of the tree, not its size.
    void Walk(int fd, const std::filesystem::path& path) {
        struct stat st {};
        if (m_stopped || ::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != m_device ||
            !m_open.insert(st.st_ino).second) {
            ::close(fd);
            return;
        }
        Folder(fd, path);
        m_open.erase(st.st_ino);
    }

private:
    void Folder(int fd, const std::filesystem::path& path) {
        if (!Step(path)) {
            ::close(fd);
            return;
        }
        const std::vector<Entry> entries = Read(fd);
        for (const Entry& entry : entries) {
            if (entry.folder) {
                Enter(path / entry.name);
            } else if (m_wanted(path / entry.name)) {
                m_found(path / entry.name);
            }
            if (!Step({})) {
                return;
            }
        }
    }

    bool Step(const std::filesystem::path& folder) {
        m_stopped = m_stopped || !m_step(folder);
        return !m_stopped;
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
    const CandidateFilter& m_wanted;
    const FoundFileCallback& m_found;
    const SearchStepCallback& m_step;
    std::set<ino_t> m_open;
    bool m_stopped = false;
};

}  // namespace

namespace {

SearchEnd WalkFrom(const std::filesystem::path& root, const CandidateFilter& wanted,
                   const FoundFileCallback& found, const SearchStepCallback& step) {
    if (root.empty()) {
        return SearchEnd::Finished;
    }
    int fd = -1;
    do {
        fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return SearchEnd::Finished;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return SearchEnd::Finished;
    }
    Walker walker(st.st_dev, wanted, found, step);
    walker.Walk(fd, root);
    return walker.Stopped() ? SearchEnd::Stopped : SearchEnd::Finished;
}

}  // namespace

void SearchForSplitFiles(const std::filesystem::path& root, const FoundFileCallback& found,
                         const PumpCallback& pump) {
    const CandidateFilter wanted = [](const std::filesystem::path& path) {
        return IsNumberedFirstPortion(path.filename().native());
    };
    const SearchStepCallback step = [&pump](const std::filesystem::path&) {
        pump();
        return true;
    };
    WalkFrom(root, wanted, found, step);
}

bool IsFirstPortion(const std::filesystem::path& path, const StubSizeList& stubSizes) {
    const std::string name = path.filename().string();
    const bool exe = HasExeExtension(name);
    if (!exe && !IsNumberedFirstPortion(name)) {
        return false;
    }
    File file;
    if (!OpenRegularFile(path, file)) {
        return false;
    }
    // An ordinary program named "*.exe" has no header behind any stub size.
    if (exe && !FindStubHeader(file, stubSizes)) {
        return false;
    }
    const HeaderProbe::Status status = ProbeHeader(file).status;
    return status == HeaderProbe::Status::SplitFile || status == HeaderProbe::Status::Sealed;
}

SearchEnd SearchForSplitSets(const std::filesystem::path& root, const StubSizeList& stubSizes,
                             const FoundFileCallback& found, const SearchStepCallback& step) {
    const CandidateFilter wanted = [&stubSizes](const std::filesystem::path& path) {
        return IsFirstPortion(path, stubSizes);
    };
    return WalkFrom(root, wanted, found, step);
}

std::filesystem::path SearchRoot(const std::filesystem::path& treeFolder, Drives& drives) {
    if (treeFolder.empty() || treeFolder == "?") {
        return {};
    }
    return drives.Root(treeFolder);
}

}  // namespace zarnik
