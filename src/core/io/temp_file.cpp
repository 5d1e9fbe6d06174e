// SPDX-License-Identifier: MIT
#include "core/io/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zarnik {
namespace {

constexpr std::string_view kTempPrefix = ".ZAR";
constexpr std::string_view kRecoveryPrefix = ".zarnik-recovery-";
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string_view PrefixOf(TempLabel label) {
    return label == TempLabel::Recovery ? kRecoveryPrefix : kTempPrefix;
}

// The prefix, the pid, "-" and six letters or digits, fresh for each try.
std::string NewTemporaryName(TempLabel label) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kTagLength] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No random bytes yet (early boot): the clock and a counter still differ from try to try.
        static unsigned counter = 0;
        auto x =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(++counter) << 40);
        for (unsigned char& c : random) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            c = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string name(PrefixOf(label));
    name += std::to_string(::getpid());
    name += '-';
    for (const unsigned char c : random) {
        name += kLetters[c % (sizeof kLetters - 1)];
    }
    return name;
}

// Whether the file is still the one `st` describes under `name` in `folder`.
bool NameLeadsTo(int folder, const std::string& name, const struct stat& st) {
    struct stat now {};
    return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(now, st);
}

}  // namespace

std::filesystem::path TempFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : folder;
}

bool IsTemporaryName(const std::string& name, long& pid) {
    const std::string_view text(name);
    std::size_t at = 0;
    for (const TempLabel label : {TempLabel::Plain, TempLabel::Recovery}) {
        if (text.starts_with(PrefixOf(label))) {
            at = PrefixOf(label).size();
        }
    }
    if (at == 0) {
        return false;
    }
    long value = 0;
    std::size_t digits = 0;
    // A process number has at most ten digits; more is no name of ours.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 10) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || at >= text.size() || text[at] != '-' || text.size() - at - 1 != kTagLength) {
        return false;
    }
    for (const char c : text.substr(at + 1)) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    pid = value;
    return value > 0;
}

TempFile::~TempFile() {
    Discard();
}

bool TempFile::Create(const std::filesystem::path& folder, TempNaming naming, TempLabel label) {
    Discard();
    m_error = 0;
    m_label = label;
    m_folderPath = folder;
    // O_PATH: a folder the process may write in but not list still takes the file.
    m_folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_error = errno;
        return false;
    }
    RemoveDeadLeftovers(m_folder);
    if (naming == TempNaming::UnnamedWherePossible) {
        m_fd = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            return true;
        }
        // These say that the file system (or the kernel) has no unnamed files; anything else
        // is a real refusal, which a named file would meet as well.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_error = errno;
            Discard();
            return false;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = NewTemporaryName(m_label);
        const int fd =
            ::openat(m_folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_name = name;
            // Held until the file is closed, by whatever ends the process: a later run that
            // finds it locked leaves it alone even when it cannot see the process number.
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    m_error = errno;
    Discard();
    return false;
}

File TempFile::Duplicate() const {
    File file;
    const int fd = m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0) {
        file.Adopt(fd);
    }
    return file;
}

std::filesystem::path TempFile::Path() const {
    if (!m_name.empty()) {
        return m_folderPath / m_name;
    }
    return std::string(kDescriptorFolder) + std::to_string(m_fd);
}

bool TempFile::Name() {
    if (!m_name.empty()) {
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = NewTemporaryName(m_label);
        if (LinkDescriptor(m_fd, m_folder, name)) {
            m_name = name;
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

void TempFile::DropName() {
    if (!m_name.empty() && m_fd >= 0) {
        // Only while the name still leads to this very file.
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && NameLeadsTo(m_folder, m_name, st)) {
            ::unlinkat(m_folder, m_name.c_str(), 0);
        }
    }
    m_name.clear();
}

void TempFile::Discard() {
    DropName();
    for (int* fd : {&m_fd, &m_folder}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void RemoveDeadLeftovers(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        long pid = 0;
        if (!IsTemporaryName(name, pid) || pid == ::getpid()) {
            continue;
        }
        // Alive, or not ours to ask about (EPERM): left alone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;
        }
        const int fd =
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        // The number may be of another system's process (a shared folder) or another
        // namespace's: a file that is still locked has its maker, whatever the number says.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && NameLeadsTo(folder, name, st)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

void RemoveDeadLeftovers(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        RemoveDeadLeftovers(fd);
        ::close(fd);
    }
}

bool LinkDescriptor(int fd, int folder, const std::string& name) {
    const std::string self = std::string(kDescriptorFolder) + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    // Without /proc the descriptor itself is linked, which the system allows to root only.
    const int linkErrno = errno;
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EPERM || errno == EACCES) {
        errno = linkErrno;
    }
    return false;
}

std::string ShownPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (text.rfind(kDescriptorFolder, 0) != 0) {
        return text;
    }
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(text.c_str(), target.data(), target.size() - 1);
    if (n <= 0) {
        return text;
    }
    target.resize(static_cast<std::size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.size() > kDeleted.size() && target.compare(target.size() - kDeleted.size(), kDeleted.size(),
                                                          kDeleted.data(), kDeleted.size()) == 0) {
        target.resize(target.size() - kDeleted.size());
    }
    return target;
}

mode_t CurrentUmask() {
    // Read, not set and restored: another thread may create a file meanwhile.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

void TempFileRecord::RemoveLeftover() {
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        path.clear();
    }
}

}  // namespace zarnik
