// SPDX-License-Identifier: MIT
#include "core/unnamed_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace zarnik {
namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// A short hidden name beside `path`: the final name may already be as long as the system
// allows, and the dot keeps the file out of the program's own lists.
std::filesystem::path HiddenName(const std::filesystem::path& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand next(std::random_device{}());
    std::string name = ".ZAR";
    for (int i = 0; i < 6; ++i) {
        name.push_back(kLetters[next() % (sizeof(kLetters) - 1)]);
    }
    return FolderOf(path) / name;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> IdentityAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

UnnamedFile::~UnnamedFile() {
    Discard();
}

bool UnnamedFile::Create(const std::filesystem::path& finalPath) {
    Discard();
    m_final = finalPath;
    const std::filesystem::path folder = FolderOf(finalPath);
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        m_file.Adopt(fd);
        return true;
    }
    // File systems without unnamed files answer one of these; any other error is the folder's.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    std::string pattern = (folder / ".ZAR").string() + "XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    m_file.Adopt(fd);
    m_named = pattern;
    return true;
}

void UnnamedFile::Discard() {
    m_file.Close();
    if (!m_named.empty()) {
        ::unlink(m_named.c_str());
        m_named.clear();
    }
}

UnnamedFile::Placed UnnamedFile::Place(const std::optional<FileIdentity>& replace) {
    if (!m_file.IsOpen()) {
        return Placed::Failed;
    }
    const Placed placed = m_named.empty() ? LinkUnnamed(replace) : RenameNamed(replace);
    Discard();
    return placed;
}

UnnamedFile::Placed UnnamedFile::LinkUnnamed(const std::optional<FileIdentity>& replace) {
    struct stat own {};
    if (::fstat(m_file.Descriptor(), &own) != 0) {
        return Placed::Failed;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.Descriptor());
    const auto link = [&self](const std::filesystem::path& to) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    struct stat there {};
    if (::lstat(m_final.c_str(), &there) == 0) {
        if (!replace || IdentityOf(there) != *replace) {
            return Placed::NameTaken;
        }
        // Linked under a hidden name first and renamed over the file agreed to go: the name
        // holds the old file or the new one, never neither.
        std::filesystem::path hidden;
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            hidden = HiddenName(m_final);
            linked = link(hidden);
            if (!linked && errno != EEXIST) {
                return Placed::Failed;
            }
        }
        if (!linked) {
            return Placed::Failed;
        }
        if (::rename(hidden.c_str(), m_final.c_str()) != 0) {
            ::unlink(hidden.c_str());
            return Placed::Failed;
        }
    } else if (errno != ENOENT) {
        return Placed::Failed;
    } else if (!link(m_final)) {
        return errno == EEXIST ? Placed::NameTaken : Placed::Failed;
    }
    // No fsync, as for the portions beside it; an error the system reports only now still
    // takes the file back out.
    if (!m_file.Close()) {
        if (IdentityAt(m_final) == IdentityOf(own)) {
            ::unlink(m_final.c_str());
        }
        return Placed::Failed;
    }
    return Placed::Yes;
}

UnnamedFile::Placed UnnamedFile::RenameNamed(const std::optional<FileIdentity>& replace) {
    if (!m_file.Close()) {
        return Placed::Failed;
    }
    struct stat there {};
    if (::lstat(m_final.c_str(), &there) == 0) {
        if (!replace || IdentityOf(there) != *replace) {
            return Placed::NameTaken;
        }
        return RenameOver();
    }
    if (errno != ENOENT) {
        return Placed::Failed;
    }
    if (::renameat2(AT_FDCWD, m_named.c_str(), AT_FDCWD, m_final.c_str(), RENAME_NOREPLACE) == 0) {
        m_named.clear();
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return Placed::Failed;
    }
    // No exclusive rename here: a second link takes the name only while it is free.
    if (::link(m_named.c_str(), m_final.c_str()) == 0) {
        return Placed::Yes;  // Discard removes the hidden name
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    // Nor links (FAT): the name was free a moment ago.
    return RenameOver();
}

UnnamedFile::Placed UnnamedFile::RenameOver() {
    if (::rename(m_named.c_str(), m_final.c_str()) != 0) {
        return Placed::Failed;
    }
    m_named.clear();
    return Placed::Yes;
}

}  // namespace zarnik
