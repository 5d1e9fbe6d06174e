// SPDX-License-Identifier: MIT
#include "core/unnamed_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zarnik {
namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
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

bool UnnamedFile::Create(const std::filesystem::path& finalPath, TempNaming naming) {
    Discard();
    m_final = finalPath;
    if (!m_temp.Create(FolderOf(finalPath), naming)) {
        errno = m_temp.Error();
        return false;
    }
    m_file = m_temp.Duplicate();
    if (!m_file.IsOpen()) {
        m_temp.Discard();
        return false;
    }
    return true;
}

void UnnamedFile::Discard() {
    m_file.Close();
    m_temp.Discard();
}

UnnamedFile::Placed UnnamedFile::Place(const std::optional<FileIdentity>& replace) {
    // Closed before it gets its name (no fsync, as for the portions beside it): an error the
    // system reports only now leaves nothing under the final name.
    if (!m_file.IsOpen() || !m_file.Close()) {
        Discard();
        return Placed::Failed;
    }
    const std::string name = m_final.filename().string();
    Placed placed = Placed::Failed;
    struct stat there {};
    if (::fstatat(m_temp.FolderDescriptor(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        placed = replace && IdentityOf(there) == *replace ? ReplaceAgreed(name) : Placed::NameTaken;
    } else if (errno == ENOENT) {
        placed = TakeFreeName(name);
    }
    Discard();
    return placed;
}

UnnamedFile::Placed UnnamedFile::TakeFreeName(const std::string& name) {
    const int folder = m_temp.FolderDescriptor();
    if (m_temp.HiddenName().empty()) {
        if (LinkDescriptor(m_temp.Descriptor(), folder, name)) {
            return Placed::Yes;
        }
        return errno == EEXIST ? Placed::NameTaken : Placed::Failed;
    }
    const std::string& hidden = m_temp.HiddenName();
    if (::renameat2(folder, hidden.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        m_temp.ForgetName();
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return Placed::Failed;
    }
    // No exclusive rename here: a second link takes the name only while it is free (Discard
    // then removes the hidden one).
    if (::linkat(folder, hidden.c_str(), folder, name.c_str(), 0) == 0) {
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    // Nor links (FAT): the name was free a moment ago.
    return ReplaceAgreed(name);
}

UnnamedFile::Placed UnnamedFile::ReplaceAgreed(const std::string& name) {
    // Given a hidden name first and renamed over the file agreed to go: the name holds the
    // old file or the new one, never neither.
    if (!m_temp.Name()) {
        return Placed::Failed;
    }
    const int folder = m_temp.FolderDescriptor();
    if (::renameat(folder, m_temp.HiddenName().c_str(), folder, name.c_str()) != 0) {
        return Placed::Failed;
    }
    m_temp.ForgetName();
    return Placed::Yes;
}

}  // namespace zarnik
