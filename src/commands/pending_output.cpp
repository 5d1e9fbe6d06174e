// SPDX-License-Identifier: MIT
#include "commands/pending_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace zarnik {
namespace {

// The file system has no such flag of renameat2 (or the kernel no renameat2).
bool FlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode &&
           (a.handle.empty() || b.handle.empty() || a.handle == b.handle);
}

std::optional<FileIdentity> IdentityAt(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    FileIdentity identity{st.st_dev, st.st_ino, {}};
    std::vector<unsigned char> buffer(sizeof(file_handle) + MAX_HANDLE_SZ);
    auto* handle = reinterpret_cast<file_handle*>(buffer.data());
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    // Without AT_SYMLINK_FOLLOW a link is not followed. Refused where the file system has no
    // handles (or a sandbox forbids the call): device and inode then stand alone. A name
    // changed between the two looks gives another file's handle, which can only refuse.
    if (::name_to_handle_at(folder, name.c_str(), handle, &mount, 0) == 0) {
        const auto* bytes = reinterpret_cast<const char*>(&handle->handle_type);
        identity.handle.assign(bytes, sizeof handle->handle_type);
        identity.handle.append(reinterpret_cast<const char*>(handle->f_handle), handle->handle_bytes);
    }
    return identity;
}

std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path) {
    return IdentityAt(AT_FDCWD, path.string());
}

bool PendingOutput::Create(const std::filesystem::path& finalPath, std::optional<FileIdentity> replaced,
                           TempNaming naming) {
    const std::filesystem::path folder = finalPath.parent_path().empty() ? "." : finalPath.parent_path();
    m_name = finalPath.filename().string();
    m_replaced = replaced;
    return m_temp.Create(folder, naming);
}

PlaceOutcome PendingOutput::Commit(mode_t mode) {
    const int fd = m_temp.Descriptor();
    if (fd < 0) {
        return PlaceOutcome::Failed;
    }
    if (m_replaced) {
        const std::optional<FileIdentity> current = IdentityAt(m_temp.FolderDescriptor(), m_name);
        if (!current) {
            if (errno != ENOENT) {
                return PlaceOutcome::Failed;
            }
            // The file agreed to has gone meanwhile: the name is free, and is taken only so.
            m_replaced.reset();
        } else if (!SameIdentity(*current, *m_replaced)) {
            return PlaceOutcome::NameChanged;
        } else {
            // What the name leads to: the file itself, or a link's regular target.
            struct stat target {};
            if (::fstatat(m_temp.FolderDescriptor(), m_name.c_str(), &target, 0) == 0 &&
                S_ISREG(target.st_mode)) {
                mode &= target.st_mode;
                if (::geteuid() == 0 && ::fchown(fd, target.st_uid, target.st_gid) != 0) {
                    return PlaceOutcome::Failed;
                }
            }
        }
    }
    if (::fchmod(fd, mode & 0777) != 0) {
        return PlaceOutcome::Failed;
    }
    return m_replaced ? ReplaceAgreed() : TakeFreeName();
}

PlaceOutcome PendingOutput::TakeFreeName() {
    const int folder = m_temp.FolderDescriptor();
    const std::string hidden = m_temp.HiddenName();
    if (hidden.empty()) {
        // A link fails when the name is taken, so it only ever takes a free name.
        if (LinkDescriptor(m_temp.Descriptor(), folder, m_name)) {
            return PlaceOutcome::Placed;
        }
        return errno == EEXIST ? PlaceOutcome::NameTaken : PlaceOutcome::Failed;
    }
    if (::renameat2(folder, hidden.c_str(), folder, m_name.c_str(), RENAME_NOREPLACE) == 0) {
        m_temp.ForgetName();
        return PlaceOutcome::Placed;
    }
    if (errno == EEXIST) {
        return PlaceOutcome::NameTaken;
    }
    if (!FlagRefused(errno)) {
        return PlaceOutcome::Failed;
    }
    // A file system without that flag (NFS, for one): a second link takes only a free name,
    // and the hidden one goes when the temporary file is discarded.
    if (::linkat(folder, hidden.c_str(), folder, m_name.c_str(), 0) == 0) {
        return PlaceOutcome::Placed;
    }
    if (errno == EEXIST) {
        return PlaceOutcome::NameTaken;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return PlaceOutcome::Failed;
    }
    // Neither flags nor links (FAT): the name is looked at just before the rename, the
    // narrowest the system allows.
    struct stat st {};
    if (::fstatat(folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return PlaceOutcome::NameTaken;
    }
    if (errno != ENOENT || ::renameat(folder, hidden.c_str(), folder, m_name.c_str()) != 0) {
        return PlaceOutcome::Failed;
    }
    m_temp.ForgetName();
    return PlaceOutcome::Placed;
}

PlaceOutcome PendingOutput::ReplaceAgreed() {
    const int folder = m_temp.FolderDescriptor();
    // The exchange needs the file under a name of its own.
    if (!m_temp.Name()) {
        return PlaceOutcome::Failed;
    }
    const std::string hidden = m_temp.HiddenName();
    if (::renameat2(folder, hidden.c_str(), folder, m_name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            // Gone just now: a free name again.
            return TakeFreeName();
        }
        if (!FlagRefused(errno)) {
            return PlaceOutcome::Failed;
        }
        // No exchange on this file system: the file is checked just before the rename.
        const std::optional<FileIdentity> current = IdentityAt(folder, m_name);
        if (!current) {
            return errno == ENOENT ? TakeFreeName() : PlaceOutcome::Failed;
        }
        if (!SameIdentity(*current, *m_replaced)) {
            return PlaceOutcome::NameChanged;
        }
        if (::renameat(folder, hidden.c_str(), folder, m_name.c_str()) != 0) {
            return PlaceOutcome::Failed;
        }
        m_temp.ForgetName();
        return PlaceOutcome::Placed;
    }
    // The hidden name now holds what was under the final one.
    const std::optional<FileIdentity> out = IdentityAt(folder, hidden);
    if (out && SameIdentity(*out, *m_replaced)) {
        ::unlinkat(folder, hidden.c_str(), 0);
        m_temp.ForgetName();
        return PlaceOutcome::Placed;
    }
    // Another file came under the name after it was checked: it goes back, untouched, and the
    // rebuilt file returns to the hidden name, which Discard removes only while it is ours.
    ::renameat2(folder, hidden.c_str(), folder, m_name.c_str(), RENAME_EXCHANGE);
    return PlaceOutcome::NameChanged;
}

}  // namespace zarnik
