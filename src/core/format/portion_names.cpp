// SPDX-License-Identifier: MIT
// The names of a set's portions (declared in core/format.h), on the one rule of
// core/portion_name_rule.h: how they are made, and which names are a set's portions.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "core/format/format.h"
#include "core/format/portion_name_rule.h"
#include "core/io/file.h"

namespace zarnik {

// Wraps the character routines of the name rule in strings and optionals, turning their 0 into an
// empty optional. Parsing goes through ParsePortionName, which the folder scans call for each
// entry and PortionNumberOf calls with a name's own base. LocateFirstPortion derives the base from
// a chosen entry and then checks candidate paths on disk. Nothing is cached between calls, and
// errors while listing a folder or checking a file's type lead to an empty or partial result, not
// an exception.
std::string PortionBaseName(std::string_view fileName) {
    return std::string(fileName.substr(0, PortionBaseLength(fileName.data(), fileName.size())));
}

std::string SplitBaseName(const std::filesystem::path& source) {
    return source.filename().string() + ".";
}

std::string PortionSuffix(std::int64_t n, bool selfRebuilding) {
    char suffix[kPortionSuffixRoom];
    // The returned length bounds the copy, so the closing NUL stays out of the string.
    return std::string(suffix, WritePortionSuffix(n, selfRebuilding, suffix));
}

std::string PortionFileName(std::string_view base, std::int64_t n, bool selfRebuilding) {
    return std::string(base) + PortionSuffix(n, selfRebuilding);
}

std::filesystem::path PortionName(const std::filesystem::path& folder, std::string_view base, std::int64_t n,
                                  bool selfRebuilding) {
    return folder / PortionFileName(base, n, selfRebuilding);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool HasExeExtension(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    return dot != std::string_view::npos &&
           IsSelfRebuildingSuffix(fileName.data() + dot + 1, fileName.size() - dot - 1);
}

std::optional<std::int64_t> ParsePortionNumber(std::string_view digits) {
    // Valid numbers start at 1, which leaves 0 free to mean refusal.
    if (const std::int64_t n = PortionNumberDigits(digits.data(), digits.size()); n > 0) {
        return n;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ParsePortionName(std::string_view fileName, std::string_view base,
                                             LetterCase letterCase) {
    // A name no longer than the base has no tail to parse. This also covers a name without a dot,
    // whose own base is the whole name.
    if (fileName.size() <= base.size()) {
        return std::nullopt;
    }
    const std::string_view head = fileName.substr(0, base.size());
    // The base is compared before the tail is read: with base "a.b.", the name "a.b.12" leaves
    // "12", while "a.c.12" stops here.
    if (letterCase == LetterCase::Exact ? head != base : !EqualNoCase(head, base)) {
        return std::nullopt;
    }
    const std::string_view tail = fileName.substr(base.size());
    if (const std::int64_t n = PortionSuffixNumber(tail.data(), tail.size()); n > 0) {
        return n;
    }
    return std::nullopt;
}

std::optional<std::int64_t> PortionNumberOf(std::string_view fileName) {
    // The temporary base string lives until the full expression ends, and the result is a number,
    // so no view outlives it.
    return ParsePortionName(fileName, PortionBaseName(fileName));
}

bool IsNumberedFirstPortion(std::string_view fileName) {
    // The "exe" test is needed because PortionNumberOf gives 1 for NAME.exe as well. An empty
    // optional compares unequal to 1, so other names give false.
    return !HasExeExtension(fileName) && PortionNumberOf(fileName) == 1;
}

std::set<std::int64_t> ListPortionNumbers(const std::filesystem::path& folder, std::string_view base) {
    std::set<std::int64_t> numbers;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop does
    // not start and the set is empty. An error midway ends the scan with the numbers found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (const auto n = ParsePortionName(it->path().filename().string(), base)) {
            numbers.insert(*n);
        }
    }
    return numbers;
}

bool PortionEndsWithMarker(const std::filesystem::path& path) {
    File file;
    char tail[kEndMarkerLength];
    // The order of the tests matters: the size check keeps the seek offset from going negative,
    // and the buffer is compared only after a full read has filled it.
    return file.Open(path, File::Mode::Read) && file.Size() >= kEndMarkerLength &&
           file.Seek(file.Size() - kEndMarkerLength) &&
           file.ReadFull(tail, sizeof tail) == kEndMarkerLength &&
           std::string_view(tail, sizeof tail) == kEndMarker;
}

namespace {

// With the error_code overload, a missing or inaccessible path gives false instead of an
// exception. Symbolic links are followed.
bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The self-rebuilding first portion of the set named after `base`: base + "exe" as the split
// writes it, else the first name in byte order of those with "exe" in another letter case.
std::optional<std::filesystem::path> FindSelfRebuilding(const std::filesystem::path& folder,
                                                        std::string_view base) {
    // The exact spelling is tried first, so it wins over other spellings and usually spares a scan
    // of the folder.
    const std::filesystem::path written = folder / PortionFileName(base, 1, true);
    if (IsRegularFile(written)) {
        return written;
    }
    std::optional<std::string> chosen;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // HasExeExtension keeps out base + "1", which also parses as 1. Taking the smallest name
        // makes the choice independent of the listing order: "a.EXE" goes before "a.Exe". The file
        // type is checked last, so only names that would replace the current choice cost a file
        // system query.
        if (HasExeExtension(name) && ParsePortionName(name, base) == 1 && (!chosen || name < *chosen) &&
            IsRegularFile(it->path())) {
            chosen = name;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    return folder / *chosen;
}

}  // namespace

FirstPortionLocation LocateFirstPortion(const std::filesystem::path& folder, std::string_view entryName) {
    FirstPortionLocation first;
    first.baseName = PortionBaseName(entryName);
    if (HasExeExtension(entryName)) {
        // The entry itself, or its set's self-rebuilding portion with "exe" in another case.
        first.selfRebuilding = true;
        // An "exe" entry that exists is taken as it is, even when base + "1" lies beside it.
        first.path = folder / std::string(entryName);
        if (!IsRegularFile(first.path)) {
            // When the search finds nothing, value_or keeps the entry's own path, so the caller
            // still gets a path to report.
            first.path = FindSelfRebuilding(folder, first.baseName).value_or(first.path);
        }
        return first;
    }
    // Choosing "r.doc.5" gives the base "r.doc." and tries "r.doc.1" first, then the "exe" forms.
    first.path = folder / PortionFileName(first.baseName, 1);
    if (IsRegularFile(first.path)) {
        return first;
    }
    // Without a regular base + "1" the set may start at its self-rebuilding portion; else the
    // open of base + "1" tells what is wrong with it.
    if (const auto exe = FindSelfRebuilding(folder, first.baseName)) {
        first.path = *exe;
        first.selfRebuilding = true;
    }
    return first;
}

}  // namespace zarnik
