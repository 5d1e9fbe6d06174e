// SPDX-License-Identifier: MIT
#include "catalog/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/format/format.h"

namespace zarnik {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::int64_t EvenSecond(std::int64_t seconds) {
    // Floor, not truncation toward zero, so that times before 1970 also go down.
    return seconds - (((seconds % 2) + 2) % 2);
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder) {
    std::vector<FolderEntry> entries;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        return entries;
    }
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry entry;
        entry.name = std::string(name);
        struct stat st {};
        // Links are followed, as a file list shows what a link leads to; a link that leads
        // nowhere is described by itself.
        if (::fstatat(dirFd, item->d_name, &st, 0) == 0) {
            if (S_ISREG(st.st_mode)) {
                entry.kind = FolderEntry::Kind::RegularFile;
                entry.size = st.st_size;
            } else if (S_ISDIR(st.st_mode)) {
                entry.kind = FolderEntry::Kind::Folder;
            }
        } else if (::fstatat(dirFd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone since the listing named it
        }
        entry.modifiedTime = EvenSecond(static_cast<std::int64_t>(st.st_mtim.tv_sec));
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool FolderHoldsAtMost(const std::filesystem::path& folder, std::size_t count) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        return true;
    }
    std::size_t seen = 0;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name != "." && name != ".." && ++seen > count) {
            return false;
        }
    }
    return true;
}

}  // namespace zarnik
