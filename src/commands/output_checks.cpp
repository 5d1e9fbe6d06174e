#include "commands/output_checks.h"

#include <sys/stat.h>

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

// A name of the set: the base name followed by digits, or by "exe" (the self-rebuilding
// first portion), in any letter case.
bool NamesPortion(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() || !EqualNoCase(name.substr(0, base.size()), base)) {
        return false;
    }
    const std::string_view tail = name.substr(base.size());
    return EqualNoCase(tail, "exe") ||
           std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    return Identity(a, first) && Identity(b, second) && SameIdentity(first, second);
}

bool IsPortionOfSet(const RebuildJob& job, const std::filesystem::path& output) {
    const std::filesystem::path parent = output.parent_path().empty() ? "." : output.parent_path();
    if (SameFile(parent, job.portionFolder) && NamesPortion(output.filename().string(), job.baseName)) {
        return true;
    }
    struct stat target {};
    if (!Identity(output, target)) {
        // Nothing there (or a dangling link): the rename replaces the name, and no portion
        // is reached through it.
        return false;
    }
    struct stat portion {};
    if (Identity(job.firstPortionPath, portion) && SameIdentity(portion, target)) {
        return true;
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(job.portionFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (NamesPortion(it->path().filename().string(), job.baseName) && Identity(it->path(), portion) &&
            SameIdentity(portion, target)) {
            return true;
        }
    }
    return false;
}

}  // namespace zarnik
