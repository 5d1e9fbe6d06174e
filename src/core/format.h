#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/file.h"

namespace zarnik {

// The split-file format: names of the portions, the first portion's header, the end marker.
inline constexpr unsigned char kMarker15 = 0xED;  // current format, "1.5"
inline constexpr unsigned char kMarker10 = 0xEC;  // older format "1.0 - 1.02", read only
inline constexpr unsigned char kFieldEnd = 0x1A;
// A header field longer than this is not believed: no path or size of a real split set comes
// near it, and a large foreign file that happens to start with a marker byte is then not read
// into memory to its end in search of a field end byte.
inline constexpr std::size_t kMaxHeaderField = 65536;
inline constexpr std::string_view kEndMarker = "Zarnik, End of File";
inline constexpr std::int64_t kEndMarkerLength = 19;

// The stub data files beside the program, in the order readers try their sizes: the four
// Linux self-rebuilders ("u" stored, "c" compressed data; "e" English, "f" French), then their
// four Windows counterparts ("w"). The build gives the Windows ones four different sizes, all
// above the Linux size and rising in this order, and makes sure none holds the byte 0xED at
// the offset of a smaller size: trying the sizes in this order finds the header of a set made
// with any of them.
inline constexpr std::size_t kStubCount = 8;
inline constexpr std::array<std::string_view, kStubCount> kStubFileNames = {
    "Zarnikue.dat",  "Zarnikuf.dat",  "Zarnikce.dat",  "Zarnikcf.dat",
    "Zarnikwue.dat", "Zarnikwuf.dat", "Zarnikwce.dat", "Zarnikwcf.dat"};
using StubSizeList = std::array<std::int64_t, kStubCount>;

// The system a self-rebuilding first portion runs on.
enum class StubSystem { Linux, Windows };

// The stub data file for a split: its index in kStubFileNames.
constexpr std::size_t StubFileIndex(StubSystem system, bool compressed, bool french) {
    return (system == StubSystem::Windows ? 4 : 0) + (compressed ? 2 : 0) + (french ? 1 : 0);
}

// Whether `folder` holds all four stub data files of `system`.
bool HaveStubFiles(const std::filesystem::path& folder, StubSystem system);

enum class SplitFormat { V15, V10 };

struct SplitHeader {
    SplitFormat format = SplitFormat::V15;
    std::string storedPath;  // raw bytes as stored
    std::string sizeText;    // the size field's digits as stored
    std::int64_t originalSize = 0;
    bool compressed = false;
    std::int64_t headerLength = 0;  // marker to first data byte
};

enum class HeaderStatus {
    Ok,
    NotSplitFile,  // first byte is no format marker, or the file is empty
    Truncated,     // the file ends inside the header (or a read failed there)
    BadSize,       // the size field is not a decimal number that fits
};

// Reads a header from the current position of `in` (which stands at the format marker).
// On success the file stands at the first data byte.
HeaderStatus ReadSplitHeader(File& in, SplitHeader& header);

// Reads only the marker, the stored path and the size text (no flag byte, no size check),
// as the file lists do. `format` is set from the marker.
HeaderStatus ReadHeaderFields(File& in, SplitHeader& header);

// Writes the header: marker 0xED, path, 0x1A, size digits, 0x1A, flag. Returns H, or -1
// when a write failed.
std::int64_t WriteSplitHeader(File& out, std::string_view storedPath, std::int64_t originalSize,
                              bool compressed);
// The path as a header can store it: the field-end byte 0x1A, legal in a file name here,
// would end the field early and make the set unreadable, so it is stored as '_'. Readers use
// the stored path only to propose the rebuilt file's name and to find the original for a
// comparison; both still work, with that one character changed.
std::string StorablePath(std::string_view path);

// The header bytes, for writers that assemble them in memory.
std::string MakeSplitHeader(std::string_view storedPath, std::int64_t originalSize, bool compressed);

// The sizes of the stub data files of the program in `programFolder` (found by DataFilePath),
// in the order of kStubFileNames; 0 for a file that is missing or cannot be opened.
StubSizeList StubSizes(const std::filesystem::path& programFolder);

// The offset of the header behind a stub: the first stub size, smaller than the file's size,
// at whose offset the byte 0xED stands. Only the current format is accepted there.
std::optional<std::int64_t> FindStubHeader(File& in, const StubSizeList& stubSizes);

// The name up to and including its last dot; a name without a dot is returned whole.
std::string PortionBaseName(std::string_view fileName);

// folder / (base + n). With n == 1 and selfRebuilding, folder / (base + "exe").
std::filesystem::path PortionName(const std::filesystem::path& folder, std::string_view base, std::int64_t n,
                                  bool selfRebuilding = false);

// Finds `name` in `folder`: the exact spelling first, then any spelling that differs only
// in letter case. Empty when there is none.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder, std::string_view name);

// The last component of a stored path: the text after its last '/', '\' or drive colon.
std::string StoredPathFileName(std::string_view storedPath);
// Text for display: the bytes as UTF-8 when valid, otherwise read as Windows-1252.
std::string DisplayText(std::string_view bytes);
// A safe name for the rebuilt file: the stored path's file name, unless it is empty, ".",
// "..", or holds a separator or NUL; then the portion base name without its final dot. A name
// stored by this system keeps its bytes; one stored by Windows is read as Windows-1252.
std::string SafeOutputName(std::string_view storedPath, std::string_view portionBase);

}  // namespace zarnik
