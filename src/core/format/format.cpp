// SPDX-License-Identifier: MIT
#include "core/format/format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <system_error>

#include "core/format/data_files.h"

namespace zarnik {
namespace {

// Every path the system can open fits in a header field, so a set written here is always read back.
static_assert(kMaxHeaderField >= PATH_MAX);

// Reads bytes up to the next field end byte and leaves the file just behind it. False when
// the file ends, a read fails, or more than kMaxHeaderField bytes come first.
bool ReadField(File& in, std::string& field, std::int64_t& consumed) {
    field.clear();
    char buffer[512];
    for (;;) {
        const std::int64_t start = in.Position();
        const std::int64_t n = in.Read(buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        const char* const end = std::find(buffer, buffer + n, static_cast<char>(kFieldEnd));
        const auto taken = static_cast<std::size_t>(end - buffer);
        if (field.size() + taken > kMaxHeaderField) {
            return false;
        }
        field.append(buffer, taken);
        if (end != buffer + n) {
            consumed += static_cast<std::int64_t>(field.size()) + 1;
            return in.Seek(start + static_cast<std::int64_t>(taken) + 1);
        }
    }
}

HeaderStatus ReadMarkerAndFields(File& in, SplitHeader& header) {
    unsigned char marker = 0;
    const std::int64_t n = in.Read(&marker, 1);
    if (n < 0) {
        return HeaderStatus::Truncated;
    }
    if (n == 0 || (marker != kMarker15 && marker != kMarker10)) {
        return HeaderStatus::NotSplitFile;
    }
    header = SplitHeader{};
    header.format = marker == kMarker15 ? SplitFormat::V15 : SplitFormat::V10;
    std::int64_t length = 1;
    if (!ReadField(in, header.storedPath, length) || !ReadField(in, header.sizeText, length)) {
        return HeaderStatus::Truncated;
    }
    header.headerLength = length;
    return HeaderStatus::Ok;
}

}  // namespace

std::optional<std::int64_t> ParseSizeText(std::string_view text) {
    std::int64_t size = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || size < 0) {
        return std::nullopt;
    }
    return size;
}

HeaderStatus ReadHeaderFields(File& in, SplitHeader& header) {
    const HeaderStatus status = ReadMarkerAndFields(in, header);
    if (status != HeaderStatus::Ok) {
        return status;
    }
    return ParseSizeText(header.sizeText) ? HeaderStatus::Ok : HeaderStatus::BadSize;
}

HeaderStatus ReadSplitHeader(File& in, SplitHeader& header) {
    const HeaderStatus status = ReadMarkerAndFields(in, header);
    if (status != HeaderStatus::Ok) {
        return status;
    }
    if (header.format == SplitFormat::V15) {
        unsigned char flag = 0;
        if (in.Read(&flag, 1) != 1) {
            return HeaderStatus::Truncated;
        }
        header.compressed = flag != 0;
        header.headerLength += 1;
    }
    const std::optional<std::int64_t> size = ParseSizeText(header.sizeText);
    if (!size) {
        return HeaderStatus::BadSize;
    }
    header.originalSize = *size;
    return HeaderStatus::Ok;
}

std::string StorablePath(std::string_view path) {
    std::string stored(path);
    for (char& c : stored) {
        if (static_cast<unsigned char>(c) == kFieldEnd) {
            c = '_';
        }
    }
    return stored;
}

std::string MakeSplitHeader(std::string_view storedPath, std::int64_t originalSize, bool compressed) {
    std::string bytes;
    bytes.reserve(storedPath.size() + 24);
    bytes.push_back(static_cast<char>(kMarker15));
    bytes.append(storedPath);
    bytes.push_back(static_cast<char>(kFieldEnd));
    bytes.append(std::to_string(originalSize));
    bytes.push_back(static_cast<char>(kFieldEnd));
    bytes.push_back(compressed ? '\x01' : '\x00');
    return bytes;
}

StubSizeList StubSizes(const std::filesystem::path& programFolder) {
    StubSizeList sizes{};
    for (std::size_t i = 0; i < kStubFileNames.size(); ++i) {
        File f;
        if (f.Open(DataFilePath(programFolder, kStubFileNames[i]), File::Mode::Read)) {
            sizes[i] = std::max<std::int64_t>(f.Size(), 0);
        }
    }
    return sizes;
}

bool HaveStubFiles(const std::filesystem::path& folder, StubSystem system) {
    for (const bool compressed : {false, true}) {
        for (const bool french : {false, true}) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(
                    DataFilePath(folder, kStubFileNames[StubFileIndex(system, compressed, french)]), ec)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<std::int64_t> FindStubHeader(File& in, const StubSizeList& stubSizes) {
    const std::int64_t fileSize = in.Size();
    std::array<std::int64_t, kStubCount + kEarlierStubSizes.size()> sizes{};
    std::copy(stubSizes.begin(), stubSizes.end(), sizes.begin());
    std::copy(kEarlierStubSizes.begin(), kEarlierStubSizes.end(), sizes.begin() + kStubCount);
    std::sort(sizes.begin(), sizes.end());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::int64_t offset = sizes[i];
        if (offset >= fileSize || offset < 0 || (i > 0 && sizes[i - 1] == offset)) {
            continue;
        }
        // A sealed header only ever stands behind a stub: offset 0 (a missing data file's size)
        // finds a plain header alone, as it always has.
        unsigned char byte = 0;
        if (in.Seek(offset) && in.Read(&byte, 1) == 1 &&
            (byte == kMarker15 || (byte == kSealedStubMarker && offset > 0))) {
            in.Seek(offset);
            return offset;
        }
    }
    return std::nullopt;
}

FirstHeaderStatus ReadFirstPortionHeader(File& in, bool selfRebuilding,
                                         const std::filesystem::path& stubFolder, SplitHeader& header,
                                         std::int64_t& offset) {
    offset = 0;
    if (selfRebuilding) {
        const std::optional<std::int64_t> stubOffset = FindStubHeader(in, StubSizes(stubFolder));
        if (!stubOffset) {
            return FirstHeaderStatus::NoStubHeader;
        }
        offset = *stubOffset;
    }
    if (!in.Seek(offset)) {
        return FirstHeaderStatus::SeekFailed;
    }
    switch (ReadSplitHeader(in, header)) {
        case HeaderStatus::Ok:
            return FirstHeaderStatus::Ok;
        case HeaderStatus::NotSplitFile:
            return FirstHeaderStatus::NotSplitFile;
        case HeaderStatus::Truncated:
        case HeaderStatus::BadSize:
            break;
    }
    return FirstHeaderStatus::Damaged;
}

namespace {
bool HasDrive(std::string_view path) {
    const auto letter = path.empty() ? 0 : static_cast<unsigned char>(path.front() | 0x20);
    return path.size() >= 2 && letter >= 'a' && letter <= 'z' && path[1] == ':';
}

// A path that Windows stored: it starts with a drive ("C:"), or with a backslash (the root of
// the current drive, or "\\server\share").
bool IsWindowsStoredPath(std::string_view storedPath) {
    return HasDrive(storedPath) || (!storedPath.empty() && storedPath.front() == '\\');
}
}  // namespace

std::string StoredPathFileName(std::string_view storedPath) {
    // On this system only '/' separates: a name made here may hold '\' and ':' like any other
    // character. A Windows path separates with either slash, and its drive's colon ends the
    // drive ("A:REPORT.DOC").
    std::string_view name = storedPath;
    std::string_view separators = "/";
    if (IsWindowsStoredPath(storedPath)) {
        if (HasDrive(name)) {
            name.remove_prefix(2);
        }
        separators = "/\\";
    }
    const auto cut = name.find_last_of(separators);
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

namespace {
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        if (extra > 0 && i + extra >= s.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Windows-1252 code points of the bytes 0x80 to 0x9F; the rest match Latin-1.
constexpr char32_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
}  // namespace

std::string DisplayText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F) {
            AppendUtf8(out, kCp1252High[c - 0x80]);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string SafeOutputName(std::string_view storedPath, std::string_view portionBase) {
    // A path stored on this kind of system starts at the root, and its name is the file's own
    // bytes, whatever their encoding: the rebuilt file takes exactly that name. A path stored
    // by Windows is in its ANSI code page, so its name is read as Windows-1252 unless it is
    // already UTF-8.
    const bool native = !storedPath.empty() && storedPath.front() == '/';
    const std::string name = StoredPathFileName(storedPath);
    const bool unsafe = name.empty() || name == "." || name == ".." ||
                        name.find_first_of(std::string_view("/\0", 2)) != std::string::npos;
    if (!unsafe) {
        return native ? name : DisplayText(name);
    }
    // The portions' own name on this disk, without the final dot.
    std::string base(portionBase);
    if (!base.empty() && base.back() == '.') {
        base.pop_back();
    }
    if (base.empty() || base == "." || base == "..") {
        base = "rebuilt";
    }
    return base;
}

}  // namespace zarnik
