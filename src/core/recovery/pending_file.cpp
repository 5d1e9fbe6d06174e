// SPDX-License-Identifier: MIT
#include "core/recovery/pending_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "core/positioned_io.h"

namespace zarnik::recovery {
namespace {

// Builds an output file out of sight in its destination folder and gives it the final name with
// one rename. Create opens an unnamed file, or falls back to a hidden one with a random name, and
// the read, write and truncate calls then work on that descriptor. Place needs a successful Create
// first: it links an unnamed file under a hidden name, then renames that. Until the rename
// succeeds, m_tempName holds the hidden name, if any, so that Discard can unlink it.
std::string RandomName() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".zarnik-recovery-";
    for (int i = 0; i < 10; ++i) {
        name.push_back(kLetters[generator() % (sizeof kLetters - 1)]);
    }
    return name;
}

int OpenFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool IdentityOf(const std::filesystem::path& path, FileIdentity& identity) {
    struct stat st {};
    // lstat makes a symbolic link count as itself, not as its target. On failure `identity` keeps
    // its old value.
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

PendingFile::~PendingFile() {
    Discard();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_fd(other.m_fd),
      m_tempName(std::move(other.m_tempName)),
      m_placed(other.m_placed) {
    // Two objects with the same descriptor would both close it, and a moved-from string is not
    // guaranteed to be empty, so both are reset here.
    other.m_fd = -1;
    other.m_tempName.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        // What this object held goes first; otherwise its descriptor would leak and its hidden
        // file would stay in the folder.
        Discard();
        m_folder = std::move(other.m_folder);
        m_fd = other.m_fd;
        m_tempName = std::move(other.m_tempName);
        m_placed = other.m_placed;
        other.m_fd = -1;
        other.m_tempName.clear();
    }
    return *this;
}

void PendingFile::Discard() {
    if (!m_placed && !m_tempName.empty()) {
        ::unlink((m_folder / m_tempName).c_str());
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_tempName.clear();
}

bool PendingFile::Create(const std::filesystem::path& folder, mode_t mode) {
    Discard();
    m_folder = folder;
    m_placed = false;
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // No unnamed files on this file system: a hidden name that nobody else picks.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const std::string name = RandomName();
            // O_EXCL makes a name collision fail with EEXIST, which is the one error worth another
            // random name; other errors end the loop.
            m_fd = ::open((folder / name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd >= 0) {
                m_tempName = name;
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    // The mode given to open is cut by the umask, the one given to fchmod is not. Until here the
    // file is open to its owner alone.
    return m_fd >= 0 && ::fchmod(m_fd, mode) == 0;
}

bool PendingFile::WriteAt(const void* data, std::size_t size, std::int64_t offset) {
    return WriteFullAt(m_fd, data, size, offset);
}

bool PendingFile::ReadAt(void* data, std::size_t size, std::int64_t offset) const {
    return ReadFullAt(m_fd, data, size, offset);
}

bool PendingFile::Truncate(std::int64_t size) {
    return ::ftruncate(m_fd, size) == 0;
}

bool PendingFile::LinkUnder(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    // The /proc entry is a symbolic link to the open file; without AT_SYMLINK_FOLLOW the link
    // itself would be the source.
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, (m_folder / name).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool PendingFile::Place(const std::string& name, bool replace, const FileIdentity* expected, bool sync) {
    if (m_fd < 0 || m_placed) {
        return false;
    }
    if (sync && ::fsync(m_fd) != 0) {
        return false;
    }
    if (m_tempName.empty()) {
        // An unnamed file gets a hidden name first; the rename below is what publishes it.
        for (int attempt = 0; attempt < 100 && m_tempName.empty(); ++attempt) {
            const std::string candidate = RandomName();
            if (LinkUnder(candidate)) {
                // Recorded at once, so that when a later step fails Discard removes the name, and
                // another Place call goes straight to the rename.
                m_tempName = candidate;
            } else if (errno != EEXIST) {
                return false;
            }
        }
        if (m_tempName.empty()) {
            return false;
        }
    }
    const int folder = OpenFolder(m_folder);
    if (folder < 0) {
        return false;
    }
    bool ok = false;
    // `expected` takes precedence: when it is given, `replace` is not looked at.
    if (expected != nullptr) {
        FileIdentity now;
        ok = IdentityOf(m_folder / name, now) && now == *expected &&
             ::renameat(folder, m_tempName.c_str(), folder, name.c_str()) == 0;
    } else if (replace) {
        ok = ::renameat(folder, m_tempName.c_str(), folder, name.c_str()) == 0;
    } else {
        ok = ::renameat2(folder, m_tempName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0;
    }
    ::close(folder);
    if (ok) {
        m_placed = true;
        m_tempName.clear();
    }
    return ok;
}

}  // namespace zarnik::recovery
