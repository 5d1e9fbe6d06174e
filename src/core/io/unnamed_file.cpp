// SPDX-License-Identifier: MIT
#include "core/io/unnamed_file.h"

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

// The file system has no such flag of renameat2 (or the kernel no renameat2).
bool FlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

PlaceResult TakeFreeName(TempFile& temp, const std::string& name) {
    const int folder = temp.FolderDescriptor();
    if (temp.HiddenName().empty()) {
        // A link fails when the name is taken, so it only ever takes a free name.
        if (LinkDescriptor(temp.Descriptor(), folder, name)) {
            return PlaceResult::Yes;
        }
        return errno == EEXIST ? PlaceResult::NameTaken : PlaceResult::Failed;
    }
    if (::renameat2(folder, temp.HiddenName().c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        return TakeFreeNameAfterRename(temp, name, 0);
    }
    return TakeFreeNameAfterRename(temp, name, errno);
}

PlaceResult ReplaceAgreed(TempFile& temp, const std::string& name, const FileIdentity& replace) {
    // Given a hidden name first and renamed over the file agreed to go: the name holds the
    // old file or the new one, never neither. The name is looked at again just before.
    if (!temp.Name()) {
        return PlaceResult::Failed;
    }
    const int folder = temp.FolderDescriptor();
    struct stat there {};
    if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? TakeFreeName(temp, name) : PlaceResult::Failed;
    }
    if (!(IdentityOf(there) == replace)) {
        return PlaceResult::NameTaken;
    }
    if (::renameat(folder, temp.HiddenName().c_str(), folder, name.c_str()) != 0) {
        return PlaceResult::Failed;
    }
    temp.ForgetName();
    return PlaceResult::Yes;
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
    const Placed placed = PlaceTemporary(m_temp, m_final.filename().string(), replace);
    Discard();
    return placed;
}

PlaceResult PlaceTemporary(TempFile& temp, const std::string& name,
                           const std::optional<FileIdentity>& replace) {
    if (temp.Descriptor() < 0) {
        return PlaceResult::Failed;
    }
    struct stat there {};
    if (::fstatat(temp.FolderDescriptor(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        return replace && IdentityOf(there) == *replace ? ReplaceAgreed(temp, name, *replace)
                                                        : PlaceResult::NameTaken;
    }
    return errno == ENOENT ? TakeFreeName(temp, name) : PlaceResult::Failed;
}

PlaceResult TakeFreeNameAfterRename(TempFile& temp, const std::string& name, int renameError) {
    if (renameError == 0) {
        temp.ForgetName();
        return PlaceResult::Yes;
    }
    if (renameError == EEXIST) {
        return PlaceResult::NameTaken;
    }
    if (!FlagRefused(renameError)) {
        return PlaceResult::Failed;
    }
    // No exclusive rename here: a second link takes the name only while it is free, and the
    // hidden one goes at once. A run killed in between leaves the hidden name, which the next
    // run into the folder removes once this process is gone.
    const int folder = temp.FolderDescriptor();
    if (::linkat(folder, temp.HiddenName().c_str(), folder, name.c_str(), 0) == 0) {
        temp.DropName();
        return PlaceResult::Yes;
    }
    if (errno == EEXIST) {
        return PlaceResult::NameTaken;
    }
    // Nor links (FAT): the name is looked at just before the rename, the narrowest the system
    // allows.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return PlaceResult::NameTaken;
    }
    if (errno != ENOENT || ::renameat(folder, temp.HiddenName().c_str(), folder, name.c_str()) != 0) {
        return PlaceResult::Failed;
    }
    temp.ForgetName();
    return PlaceResult::Yes;
}

}  // namespace zarnik
