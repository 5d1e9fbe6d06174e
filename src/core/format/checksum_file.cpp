// SPDX-License-Identifier: MIT
#include "core/format/checksum_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>

#include "core/format/format.h"
#include "core/format/sha256.h"
#include "core/io/file.h"
#include "core/io/unnamed_file.h"

namespace zarnik {
namespace {

// No set has a checksum file anywhere near this size; a larger one is not read into memory.
constexpr std::int64_t kMaxChecksumFile = 16 << 20;
constexpr std::string_view kOriginalPrefix = "# ";

bool NeedsEscape(std::string_view name) {
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string Lower(std::string_view hex) {
    std::string out(hex);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool Unescape(std::string_view escaped, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name.push_back(escaped[i]);
            continue;
        }
        if (++i == escaped.size()) {
            return false;
        }
        switch (escaped[i]) {
            case '\\':
                name.push_back('\\');
                break;
            case 'n':
                name.push_back('\n');
                break;
            case 'r':
                name.push_back('\r');
                break;
            default:
                return false;
        }
    }
    return true;
}

// "<hex>  <name>" or "\<hex>  <escaped name>"; a '*' in place of the second blank (binary
// mode) is read too.
bool ParseLine(std::string_view line, ChecksumEntry& entry) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped) {
        line.remove_prefix(1);
    }
    if (line.size() < 67 || !IsSha256Hex(line.substr(0, 64)) || line[64] != ' ' ||
        (line[65] != ' ' && line[65] != '*')) {
        return false;
    }
    entry.sha256 = Lower(line.substr(0, 64));
    const std::string_view name = line.substr(66);
    if (escaped) {
        return Unescape(name, entry.name);
    }
    entry.name = std::string(name);
    return true;
}

}  // namespace

const ChecksumEntry* ChecksumList::Find(std::string_view name) const {
    for (const ChecksumEntry& entry : portions) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string ChecksumFileName(std::string_view portionBase) {
    return std::string(portionBase) + "sha256";
}

std::string FormatChecksumLine(std::string_view sha256, std::string_view name) {
    std::string line;
    if (NeedsEscape(name)) {
        line.push_back('\\');
    }
    line.append(sha256);
    line.append("  ");
    for (const char c : name) {
        switch (c) {
            case '\\':
                line.append("\\\\");
                break;
            case '\n':
                line.append("\\n");
                break;
            case '\r':
                line.append("\\r");
                break;
            default:
                line.push_back(c);
        }
    }
    line.push_back('\n');
    return line;
}

std::string FormatChecksumFile(const ChecksumList& list) {
    std::string text;
    for (const ChecksumEntry& entry : list.portions) {
        text += FormatChecksumLine(entry.sha256, entry.name);
    }
    if (list.original) {
        text += std::string(kOriginalPrefix) + FormatChecksumLine(list.original->sha256, list.original->name);
    }
    return text;
}

bool WriteChecksumFile(const std::filesystem::path& path, const ChecksumList& list) {
    const std::string text = FormatChecksumFile(list);
    UnnamedFile out;
    // No fsync: the portions beside it are not forced to disk either, and forcing this small
    // file out makes the file system write the whole set's data first (the cost of a sync of
    // the set, on every split). The link still shows readers a whole file or none.
    if (!out.Create(path) || ::fchmod(out.file().Descriptor(), 0644) != 0 ||
        !out.file().Write(text.data(), text.size())) {
        return false;
    }
    return out.Place(IdentityAt(path)) == UnnamedFile::Placed::Yes;
}

ChecksumFileStatus ParseChecksumFile(std::string_view text, ChecksumList& list, std::int64_t* badLine) {
    list = {};
    std::int64_t number = 0;
    const auto malformed = [&](std::int64_t line) {
        if (badLine != nullptr) {
            *badLine = line;
        }
        list = {};
        return ChecksumFileStatus::Malformed;
    };
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        ChecksumEntry entry;
        if (line.starts_with(kOriginalPrefix) && ParseLine(line.substr(kOriginalPrefix.size()), entry)) {
            list.original = entry;
            continue;
        }
        if (line.front() == '#') {
            continue;
        }
        if (!ParseLine(line, entry)) {
            return malformed(number);
        }
        list.portions.push_back(std::move(entry));
    }
    // A file that names no portion checks nothing: it is not what a split writes.
    if (list.portions.empty()) {
        return malformed(0);
    }
    return ChecksumFileStatus::Ok;
}

ChecksumFileStatus ReadChecksumFile(const std::filesystem::path& path, ChecksumList& list,
                                    std::int64_t* badLine) {
    list = {};
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A link that leads nowhere is still something under the name: evidence that cannot
        // be read, not a set without a checksum file.
        struct stat link {};
        if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0) {
            return ChecksumFileStatus::Missing;
        }
        return ChecksumFileStatus::Unreadable;
    }
    File in;
    in.Adopt(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return ChecksumFileStatus::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        return ChecksumFileStatus::NotRegular;
    }
    if (st.st_size > kMaxChecksumFile) {
        return ChecksumFileStatus::Unreadable;
    }
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const std::int64_t n = in.ReadFull(text.data(), text.size());
    if (n != st.st_size) {
        return ChecksumFileStatus::Unreadable;
    }
    return ParseChecksumFile(text, list, badLine);
}

SetChecksum LoadSetChecksum(const std::filesystem::path& folder, std::string_view base,
                            std::string_view firstName) {
    SetChecksum checksum;
    checksum.path = folder / ChecksumFileName(base);
    checksum.status = ReadChecksumFile(checksum.path, checksum.list, &checksum.badLine);
    if (checksum.status != ChecksumFileStatus::Ok) {
        return checksum;
    }
    // Each portion 1 to N named once, as this set names it: the count of lines is bounded by
    // the file's size, and no number read from a name sizes anything.
    std::set<std::int64_t> numbers;
    for (const ChecksumEntry& entry : checksum.list.portions) {
        const std::optional<std::int64_t> n = ParsePortionName(entry.name, base);
        if (!n || (*n == 1 && entry.name != firstName) || !numbers.insert(*n).second) {
            checksum.otherSet = true;
            return checksum;
        }
    }
    const auto count = static_cast<std::int64_t>(numbers.size());
    if (*numbers.begin() != 1 || *numbers.rbegin() != count) {
        checksum.otherSet = true;
        return checksum;
    }
    checksum.portionCount = count;
    return checksum;
}

}  // namespace zarnik
