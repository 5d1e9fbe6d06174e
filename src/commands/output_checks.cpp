// SPDX-License-Identifier: MIT
#include "commands/output_checks.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace zarnik {
namespace {

bool Identity(const std::filesystem::path& path, struct stat& info) {
    return ::stat(path.c_str(), &info) == 0;
}

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name of the set in any letter case: a case-insensitive mount takes it for the portion.
bool NamesPortion(std::string_view name, std::string_view base) {
    return ParsePortionName(name, base, LetterCase::Any).has_value();
}

// A folder below /dev that holds ordinary files: a memory file system mounted there of its
// own (/dev/shm), told by what the system says of it, not by its name. /dev itself is often
// a memory file system too, so the folder must be on another one than /dev.
bool OrdinaryFolderBelowDev(std::filesystem::path folder) {
    // A folder not yet there is judged by the nearest one that is (its creation would fail
    // anyway): the file system it would be on.
    std::error_code ec;
    while (!std::filesystem::exists(folder, ec) && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    struct statfs system {};
    struct stat here {};
    struct stat dev {};
    return ::statfs(folder.c_str(), &system) == 0 && system.f_type == TMPFS_MAGIC &&
           ::stat(folder.c_str(), &here) == 0 && ::stat("/dev", &dev) == 0 && here.st_dev != dev.st_dev;
}

// Whether an absolute, normal path lies in /dev, /proc or /sys: names there are the system's,
// and a file put in their place would change what every program finds there. Below /dev, a
// folder of an ordinary memory file system is the exception.
bool InSystemFolder(const std::filesystem::path& path) {
    auto part = path.begin();
    if (part == path.end() || *part != "/" || ++part == path.end()) {
        return false;
    }
    if (*part == "dev") {
        return !OrdinaryFolderBelowDev(path.parent_path());
    }
    return *part == "proc" || *part == "sys";
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return Identity(a, first) && Identity(b, second) && SameIdentity(first, second);
}

std::optional<std::string> PortionOfSet(const RebuildJob& job, const std::filesystem::path& output) {
    const std::filesystem::path parent = output.parent_path().empty() ? "." : output.parent_path();
    if (SameFile(parent, job.portionFolder) && NamesPortion(output.filename().string(), job.baseName)) {
        return output.filename().string();
    }
    struct stat target {};
    if (!Identity(output, target)) {
        // Nothing there (or a dangling link): the rename replaces the name, and no portion
        // is reached through it.
        return std::nullopt;
    }
    struct stat portion {};
    if (Identity(job.firstPortionPath, portion) && SameIdentity(portion, target)) {
        return job.firstPortionPath.filename().string();
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(job.portionFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (NamesPortion(name, job.baseName) && Identity(it->path(), portion) &&
            SameIdentity(portion, target)) {
            return name;
        }
    }
    return std::nullopt;
}

OutputName ClassifyOutputName(const std::filesystem::path& output) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(output, ec).lexically_normal();
    if (!ec && InSystemFolder(absolute)) {
        return OutputName::SystemName;
    }
    // The folder as reached through its links, and what it is: a link to /dev is /dev.
    const std::filesystem::path folder = absolute.parent_path();
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (!ec && InSystemFolder(real / absolute.filename())) {
        return OutputName::SystemName;
    }
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) == 0 &&
        (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC ||
         system.f_type == DEVPTS_SUPER_MAGIC)) {
        return OutputName::SystemName;
    }
    struct stat st {};
    if (::lstat(output.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        // Free, or not reachable: creating the file there will tell.
        return OutputName::Usable;
    }
    if (!S_ISLNK(st.st_mode)) {
        return OutputName::NotRegular;
    }
    if (::stat(output.c_str(), &st) == 0) {
        return S_ISREG(st.st_mode) ? OutputName::Usable : OutputName::NotRegular;
    }
    // A link that leads nowhere is replaced like a file; one whose end cannot be seen is not.
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? OutputName::Usable
                                                                 : OutputName::NotRegular;
}

}  // namespace zarnik
