// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: a private folder for each run's files, a set of portions
// unpacked from the fuzzer's bytes, an independent reading of what such a set holds, and the
// checks that end a run with abort() when an invariant breaks.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/format/format.h"
#include "core/io/drives.h"
#include "core/io/file.h"

#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                           \
        }                                                                                           \
    } while (0)

namespace zarnik::fuzz {

namespace fs = std::filesystem;

// The size of the stand-in stub in front of a self-rebuilding first portion. The real stubs
// are 16 KB and more; the readers only need the sizes of the data files beside the program.
inline constexpr std::size_t kStubSize = 64;

// A name the rebuild may give the rebuilt file: never empty, ".", "..", and no '/' or NUL.
inline bool IsSafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The bytes in an anonymous memory file, opened for reading at its start.
inline File MemoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("zarnik-fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
    File file;
    file.Adopt(fd);
    return file;
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `folder` with its bytes, by path relative to it; folders are listed too.
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        files[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : std::string("<folder>");
    }
    return files;
}

// A folder of its own for the whole fuzzing process, below TMPDIR (or /tmp): the stand-in
// stub data files, the set, the destination and the temporary folder the product is given
// (TMPDIR is pointed there). Removed when the process ends normally.
class Workspace {
public:
    static Workspace& Get() {
        static Workspace workspace;
        return workspace;
    }
    const fs::path& Root() const { return m_root; }
    fs::path Stubs() const { return m_root / "stubs"; }
    fs::path Set() const { return m_root / "set"; }
    fs::path Dest() const { return m_root / "dest"; }
    fs::path Temp() const { return m_root / "tmp"; }

    // Empties the set, destination and temporary folders for the next run.
    void Reset() const {
        for (const fs::path& folder : {Set(), Dest(), Temp()}) {
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::create_directory(folder);
        }
    }
    // The folders of the workspace root: nothing may appear beside them.
    bool OnlyOwnFolders() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names == std::vector<std::string>{"dest", "set", "stubs", "tmp"};
    }

private:
    Workspace() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "zarnik-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        m_root = pattern;
        fs::create_directory(Stubs());
        // One stub data file: a self-rebuilding first portion has its header behind kStubSize
        // bytes; the other stub sizes count as 0.
        WriteBytes(Stubs() / std::string(kStubFileNames[0]), std::string(kStubSize, 'S'));
        Reset();
        ::setenv("TMPDIR", Temp().c_str(), 1);
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path m_root;
};

// Drives for the rebuild and verify targets: every folder is on a fixed disk with room for
// 64 MiB, so no question about disks is asked and a header's size decides what is refused.
class FixedDrives : public Drives {
public:
    DriveType Type(const fs::path&) override { return DriveType::Fixed; }
    std::int64_t FreeSpace(const fs::path&) override { return std::int64_t{64} << 20; }
    fs::path Root(const fs::path&) override { return "/"; }
    void Erase(const fs::path&) override {
        std::fputs("invariant broken: a rebuild or verify erased a drive\n", stderr);
        std::abort();
    }
};

// A set unpacked from the fuzzer's bytes. The first byte chooses options; then records follow,
// each a tag byte, a two-byte little-endian length and that many bytes (the last one takes
// what is left). Tag % 11 names the file: 0 NAME.exe (the stand-in stub goes in front of the
// bytes), 1 to 9 NAME.1 to NAME.9, 10 NAME.sha256. The first record's file is the one chosen.
struct SetFiles {
    std::uint8_t options = 0;
    std::map<std::string, std::string> files;  // name -> bytes as written
    std::string entry = "NAME.1";
};

inline std::string FileNameOfTag(std::uint8_t tag) {
    const int n = tag % 11;
    if (n == 0) {
        return "NAME.exe";
    }
    if (n == 10) {
        return "NAME.sha256";
    }
    return "NAME." + std::to_string(n);
}

inline SetFiles UnpackSet(const std::uint8_t* data, std::size_t size) {
    SetFiles set;
    std::size_t at = 0;
    if (at < size) {
        set.options = data[at++];
    }
    bool first = true;
    while (at < size) {
        const std::uint8_t tag = data[at++];
        std::size_t length = 0;
        if (at + 2 <= size) {
            length = data[at] | (std::size_t{data[at + 1]} << 8);
            at += 2;
        } else {
            at = size;
        }
        length = std::min(length, size - at);
        const std::string name = FileNameOfTag(tag);
        std::string bytes(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (name == "NAME.exe") {
            bytes = std::string(kStubSize, 'S') + bytes;
        }
        set.files[name] = std::move(bytes);
        if (first) {
            set.entry = name;
            first = false;
        }
    }
    return set;
}

inline void WriteSet(const SetFiles& set, const fs::path& folder) {
    for (const auto& [name, bytes] : set.files) {
        WriteBytes(folder / name, bytes);
    }
}

// What the set holds, read here on its own terms, without the product's engines: the header
// of the first portion, the data stream joined portion after portion up to the portion that
// ends with the end marker, and for a compressed set that stream inflated by zlib to its end,
// check value included. Empty when the set holds no whole original file. A stored set's data
// is complete only at its header's size: a portion that ends with the marker text before
// that holds those bytes as data.
inline std::optional<std::string> ReferenceOriginal(const SetFiles& set) {
    const auto find = [&](const std::string& name) -> const std::string* {
        const auto it = set.files.find(name);
        return it == set.files.end() ? nullptr : &it->second;
    };
    const std::string& entry = set.entry;
    const bool exeEntry = entry.size() >= 4 && entry.compare(entry.size() - 4, 4, ".exe") == 0;
    const std::string* first = exeEntry ? find("NAME.exe") : find("NAME.1");
    bool selfRebuilding = exeEntry;
    if (!first && !exeEntry) {
        first = find("NAME.exe");
        selfRebuilding = true;
    }
    if (!first) {
        return std::nullopt;
    }
    std::string_view bytes = *first;
    if (selfRebuilding) {
        if (bytes.size() <= kStubSize || static_cast<unsigned char>(bytes[kStubSize]) != kMarker15) {
            return std::nullopt;
        }
        bytes.remove_prefix(kStubSize);
    }
    if (bytes.empty()) {
        return std::nullopt;
    }
    const unsigned char marker = static_cast<unsigned char>(bytes[0]);
    if (marker != kMarker15 && marker != kMarker10) {
        return std::nullopt;
    }
    const std::size_t pathEnd = bytes.find(static_cast<char>(kFieldEnd), 1);
    if (pathEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t sizeEnd = bytes.find(static_cast<char>(kFieldEnd), pathEnd + 1);
    if (sizeEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view sizeText = bytes.substr(pathEnd + 1, sizeEnd - pathEnd - 1);
    std::size_t dataStart = sizeEnd + 1;
    bool compressed = false;
    if (marker == kMarker15) {
        if (dataStart >= bytes.size()) {
            return std::nullopt;
        }
        compressed = bytes[dataStart] != 0;
        ++dataStart;
    }
    std::int64_t size = -1;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (sizeText.empty() || ec != std::errc{} || end != sizeText.data() + sizeText.size() || size < 0) {
        return std::nullopt;
    }
    const auto usize = static_cast<std::uint64_t>(size);

    std::string stream;
    std::string_view portion = bytes.substr(dataStart);
    for (int number = 2;; ++number) {
        const bool endsWithMarker = portion.size() >= kEndMarker.size() &&
                                    portion.substr(portion.size() - kEndMarker.size()) == kEndMarker;
        const std::size_t dataBefore = portion.size() - (endsWithMarker ? kEndMarker.size() : 0);
        if (endsWithMarker && (compressed || stream.size() + dataBefore >= usize)) {
            stream.append(portion.substr(0, dataBefore));
            break;
        }
        stream.append(portion);
        if (!compressed && stream.size() > usize) {
            return std::nullopt;
        }
        const std::string* next = find("NAME." + std::to_string(number));
        if (!next) {
            return std::nullopt;
        }
        portion = *next;
    }
    if (!compressed) {
        return stream.size() == usize ? std::optional<std::string>(stream) : std::nullopt;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return std::nullopt;
    }
    std::string original;
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int rc = Z_OK;
    unsigned char out[1 << 16];
    while (rc == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        rc = inflate(&z, Z_NO_FLUSH);
        original.append(reinterpret_cast<const char*>(out), sizeof out - z.avail_out);
        if (original.size() > usize) {
            break;
        }
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && original.size() == usize;
    inflateEnd(&z);
    return whole ? std::optional<std::string>(original) : std::nullopt;
}

}  // namespace zarnik::fuzz
