// SPDX-License-Identifier: MIT
#include "core/split/split_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <tuple>

#include "core/engine/engine_messages.h"
#include "core/format/format.h"
#include "core/format/portion_name_rule.h"
#include "core/io/temp_file.h"

namespace zarnik {
namespace {

// The files beside the numbered portions that a set may have: the self-rebuilding first
// portion and the checksum file. A new kind of companion file is added here.
constexpr std::array<std::string_view, 2> kCompanionSuffixes = {kSelfRebuildingSuffix, "sha256"};

bool AllDigits(std::string_view text) {
    return ParsePortionNumber(text).has_value();
}

// The numbers of a recovery volume's name, which keep their leading zeros ("vol00+01").
bool VolumeNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "par2" or "volA+B.par2" / "volA-B.par2": a recovery file of the set.
bool IsRecoverySuffix(std::string_view suffix) {
    if (suffix == "par2") {
        return true;
    }
    if (!suffix.starts_with("vol") || !suffix.ends_with(".par2")) {
        return false;
    }
    suffix = suffix.substr(3, suffix.size() - 8);
    const std::size_t sign = suffix.find_first_of("+-");
    return sign != std::string_view::npos && VolumeNumber(suffix.substr(0, sign)) &&
           VolumeNumber(suffix.substr(sign + 1));
}

// A file that replaces another is read and written by no one the older one did not let read
// and write it. The self-rebuilding portion stays executable for whoever may still read it:
// an older file that was no program does not make the new one useless.
mode_t NoWiderThan(mode_t wanted, mode_t older) {
    const mode_t access = wanted & older & 0666;
    return access | (wanted & 0111 & ((access & 0444) >> 2));
}

}  // namespace

bool IsSetFileSuffix(std::string_view suffix) {
    return AllDigits(suffix) || IsRecoverySuffix(suffix) ||
           std::find(kCompanionSuffixes.begin(), kCompanionSuffixes.end(), suffix) !=
               kCompanionSuffixes.end();
}

void SplitOutputs::TakeModes(mode_t sourceMode) {
    const mode_t mask = CurrentUmask();
    const mode_t bits = sourceMode & 0777;
    m_portionMode = bits & ~mask;
    m_programMode = (bits | ((bits & 0444) >> 2)) & ~mask;
}

void SplitOutputs::Survey(const std::filesystem::path& folder, const std::string& base,
                          std::string_view firstSuffix) {
    m_older.clear();
    std::vector<std::pair<std::tuple<int, std::size_t, std::string>, Entry>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) {
            continue;
        }
        const std::string suffix = name.substr(base.size());
        if (!IsSetFileSuffix(suffix)) {
            continue;
        }
        const std::optional<FileIdentity> identity = IdentityAt(it->path());
        if (!identity) {
            continue;
        }
        // The order of the question: the split's first name, the portions by number, then
        // the companions in their order.
        int group = 1;
        if (suffix == firstSuffix) {
            group = 0;
        } else if (IsRecoverySuffix(suffix)) {
            group = 2 + static_cast<int>(kCompanionSuffixes.size());
        } else if (!AllDigits(suffix)) {
            group =
                2 + static_cast<int>(std::find(kCompanionSuffixes.begin(), kCompanionSuffixes.end(), suffix) -
                                     kCompanionSuffixes.begin());
        }
        found.push_back({{group, suffix.size(), suffix}, {it->path(), *identity}});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, entry] : found) {
        m_older.push_back(std::move(entry));
    }
}

void SplitOutputs::AgreeToReplaceOlder() {
    m_agreed.insert(m_agreed.end(), m_older.begin(), m_older.end());
}

void SplitOutputs::AgreeToReplace(const std::filesystem::path& path) {
    if (const std::optional<FileIdentity> identity = IdentityAt(path)) {
        m_agreed.push_back({path, *identity});
    }
}

void SplitOutputs::NextDisk() {
    m_older.clear();
    m_agreed.clear();
    m_created.clear();
}

std::optional<FileIdentity> SplitOutputs::Agreed(const std::filesystem::path& path) const {
    for (const Entry& entry : m_agreed) {
        if (entry.path == path) {
            return entry.identity;
        }
    }
    return std::nullopt;
}

bool SplitOutputs::CreatedHere(const std::filesystem::path& path) const {
    return std::any_of(m_created.begin(), m_created.end(),
                       [&path](const Entry& e) { return e.path == path; });
}

bool SplitOutputs::Holds(const std::filesystem::path& path) const {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    const FileIdentity identity = IdentityOf(st);
    return std::any_of(m_created.begin(), m_created.end(),
                       [&](const Entry& e) { return e.path == path && e.identity == identity; });
}

void SplitOutputs::Record(const std::filesystem::path& path, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        m_created.push_back({path, IdentityOf(st)});
    }
}

SplitOutputs::Status SplitOutputs::Create(const std::filesystem::path& path, Kind kind, File& out) {
    mode_t mode = kind == Kind::Program ? m_programMode : m_portionMode;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (Agreed(path) != IdentityOf(st)) {
            return Status::Taken;
        }
        if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) != 0)) {
            return Status::Failed;
        }
        if (S_ISREG(st.st_mode)) {
            mode = NoWiderThan(mode, st.st_mode);
        }
        // Unlinked rather than truncated: truncating in place makes some file systems flush
        // the old data at close.
        if (::unlink(path.c_str()) != 0) {
            return Status::Failed;
        }
    } else if (errno != ENOENT) {
        return Status::Failed;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == EEXIST ? Status::Taken : Status::Failed;
    }
    out.Adopt(fd);
    Record(path, fd);
    // Some file systems keep modes of their own (FAT); the file stays private there.
    ::fchmod(fd, mode);
    return Status::Created;
}

SplitOutputs::Status SplitOutputs::Place(UnnamedFile& file) {
    const std::filesystem::path path = file.FinalPath();
    mode_t mode = m_portionMode;
    const std::optional<FileIdentity> agreed = Agreed(path);
    struct stat st {};
    if (agreed && ::lstat(path.c_str(), &st) == 0 && IdentityOf(st) == *agreed && S_ISREG(st.st_mode)) {
        mode = NoWiderThan(mode, st.st_mode);
    }
    ::fchmod(file.file().Descriptor(), mode);
    struct stat own {};
    const bool known = ::fstat(file.file().Descriptor(), &own) == 0;
    switch (file.Place(agreed)) {
        case UnnamedFile::Placed::Yes:
            if (known) {
                m_created.push_back({path, IdentityOf(own)});
            }
            return Status::Created;
        case UnnamedFile::Placed::NameTaken:
            return Status::Taken;
        case UnnamedFile::Placed::Failed:
            break;
    }
    return Status::Failed;
}

mode_t SplitOutputs::PortionModeAt(const std::filesystem::path& path) const {
    const std::optional<FileIdentity> agreed = Agreed(path);
    struct stat st {};
    if (agreed && ::lstat(path.c_str(), &st) == 0 && IdentityOf(st) == *agreed && S_ISREG(st.st_mode)) {
        return NoWiderThan(m_portionMode, st.st_mode);
    }
    return m_portionMode;
}

void SplitOutputs::RemoveCreated() {
    for (const Entry& entry : m_created) {
        struct stat st {};
        if (::lstat(entry.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            IdentityOf(st) == entry.identity) {
            ::unlink(entry.path.c_str());
        }
    }
    m_created.clear();
}

void SplitOutputs::RemoveOlderLeft() {
    for (const Entry& entry : m_older) {
        // A name this split wrote holds its own file, whatever inode the system gave it.
        if (CreatedHere(entry.path)) {
            continue;
        }
        struct stat st {};
        if (::lstat(entry.path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
            IdentityOf(st) == entry.identity) {
            ::unlink(entry.path.c_str());
        }
    }
    m_older.clear();
}

void ShowNameTaken(EngineContext& ctx, const std::filesystem::path& path) {
    ShowMessage(ctx, EngineMessage::SplitNameTaken, DisplayText(path.string()));
}

}  // namespace zarnik
