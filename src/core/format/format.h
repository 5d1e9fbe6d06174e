// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/io/file.h"

namespace zarnik {

// The split-file format: names of the portions, the first portion's header, the end marker.
inline constexpr unsigned char kMarker15 = 0xED;  // current format, "1.5"
// The first byte of a password-protected set's header (sealed::kSealedMarker), which a
// self-rebuilding first portion may hold behind its stub too.
inline constexpr unsigned char kSealedStubMarker = 0xEE;
inline constexpr unsigned char kMarker10 = 0xEC;  // older format "1.0 - 1.02", read only
inline constexpr unsigned char kFieldEnd = 0x1A;
// The longest header field any reader accepts, in bytes. A path the system can open is far
// shorter, so every set a split writes is read back; a longer field is a damaged header, and
// a large foreign file that happens to start with a marker byte is not read into memory to
// its end in search of a field end byte.
inline constexpr std::size_t kMaxHeaderField = 65536;
inline constexpr std::string_view kEndMarker = "Zarnik, End of File";
inline constexpr std::int64_t kEndMarkerLength = 19;

// The stub data files beside the program: the four Linux self-rebuilders ("u" stored, "c"
// compressed data; "e" English, "f" French), then their four Windows counterparts ("w"), then
// the two Linux self-rebuilders of password-protected sets ("s", stored or compressed). The
// build gives each kind a size of its own (the two languages of a kind share it) and no size
// any other stub has or had. Readers try the sizes from the smallest up, those of the data
// files and every earlier one (kEarlierStubSizes), and the build makes sure that no stub holds
// the byte 0xED or 0xEE (a sealed header) at the offset of a smaller one: the first offset that
// holds a marker is the header of a set made with any of them.
inline constexpr std::size_t kStubCount = 10;
inline constexpr std::array<std::string_view, kStubCount> kStubFileNames = {
    "Zarnikue.dat",  "Zarnikuf.dat",  "Zarnikce.dat",  "Zarnikcf.dat", "Zarnikwue.dat",
    "Zarnikwuf.dat", "Zarnikwce.dat", "Zarnikwcf.dat", "Zarnikse.dat", "Zarniksf.dat"};
// The stub sizes of earlier versions that no data file of this one has: the header of a set
// made with one of them is found all the same. 16,384 bytes: all four Linux self-rebuilders
// while they were linked against the system's C library. The build reads this list too.
inline constexpr std::array<std::int64_t, 1> kEarlierStubSizes = {16384};
using StubSizeList = std::array<std::int64_t, kStubCount>;

// The system a self-rebuilding first portion runs on.
enum class StubSystem { Linux, Windows };

// The stub data file for a split: its index in kStubFileNames.
constexpr std::size_t StubFileIndex(StubSystem system, bool compressed, bool french) {
    return (system == StubSystem::Windows ? 4 : 0) + (compressed ? 2 : 0) + (french ? 1 : 0);
}
// The stub data file of a password-protected set's self-rebuilder (Linux only).
constexpr std::size_t SealedStubFileIndex(bool french) {
    return 8 + (french ? 1 : 0);
}

// Whether `folder` holds all four stub data files of `system` (the sealed ones aside).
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
    Truncated,     // the file ends inside the header, a field is longer than kMaxHeaderField,
                   // or a read failed there (File::Error then tells which)
    BadSize,       // the size field is not a decimal number that fits
};

// Reads a header from the current position of `in` (which stands at the format marker).
// On success the file stands at the first data byte.
HeaderStatus ReadSplitHeader(File& in, SplitHeader& header);

// Reads the marker, the stored path and the size text, and checks the size text as
// ReadSplitHeader does, but reads no flag byte: the file lists and the search need no more.
// On success the file stands just behind the size field.
HeaderStatus ReadHeaderFields(File& in, SplitHeader& header);

// The original size a header's size text gives: decimal digits only, no sign, and a value
// that fits. Empty when the text is anything else.
std::optional<std::int64_t> ParseSizeText(std::string_view text);

// The path as a header can store it: the field-end byte 0x1A, legal in a file name here,
// would end the field early and make the set unreadable, so it is stored as '_'. Readers use
// the stored path only to propose the rebuilt file's name and to find the original for a
// comparison; both still work, with that one character changed.
std::string StorablePath(std::string_view path);

// The header bytes: marker 0xED, path, 0x1A, size digits, 0x1A, flag.
std::string MakeSplitHeader(std::string_view storedPath, std::int64_t originalSize, bool compressed);

// The sizes of the stub data files of the program in `programFolder` (found by DataFilePath),
// in the order of kStubFileNames; 0 for a file that is missing or cannot be opened.
StubSizeList StubSizes(const std::filesystem::path& programFolder);

// The offset of the header behind a stub: the smallest of `stubSizes` and kEarlierStubSizes,
// smaller than the file's size, at whose offset the byte 0xED stands (0, the size of a missing
// data file, is the start of the file). Only the current format is accepted there.
std::optional<std::int64_t> FindStubHeader(File& in, const StubSizeList& stubSizes);

// The name up to and including its last dot; a name without a dot is returned whole.
std::string PortionBaseName(std::string_view fileName);

// The portion base name of the set a split of `source` makes: its file name and a dot.
std::string SplitBaseName(const std::filesystem::path& source);

// The tail of portion n's name after the set's base name, by the rule of
// core/portion_name_rule.h: n in decimal, and "exe" for a self-rebuilding first portion (n == 1
// and selfRebuilding).
std::string PortionSuffix(std::int64_t n, bool selfRebuilding = false);
// The file name of portion n of the set with the base name `base`: base + PortionSuffix.
std::string PortionFileName(std::string_view base, std::int64_t n, bool selfRebuilding = false);
// folder / PortionFileName(base, n, selfRebuilding).
std::filesystem::path PortionName(const std::filesystem::path& folder, std::string_view base, std::int64_t n,
                                  bool selfRebuilding = false);

// Whether two names are the same but for the letter case of ASCII letters: how names are
// compared where the letter case must not matter (the lists' extensions, the outputs a
// rebuild refuses). Never how a set finds its own members: see ParsePortionName.
bool EqualNoCase(std::string_view a, std::string_view b);

// Whether a file name ends in ".exe", in any letter case: the name of a self-rebuilding first
// portion.
bool HasExeExtension(std::string_view fileName);

// The one rule of a set's membership. `base` is the set's portion base name as its first
// portion spells it (up to and including the last dot). `fileName` is a portion of that set
// when it is `base` followed by a decimal number without leading zeros (that portion's
// number), or by "exe" in any letter case (the self-rebuilding first portion, number 1). The
// base must match exactly, letter case included: names on this system are case-sensitive, so
// "Report.doc.3" beside "report.doc.1" is a portion of another set, never of this one.
// Empty when the name is no portion of the set (or its number does not fit).
//
// LetterCase::Any matches the base in any letter case too: only for refusing an output that
// a case-insensitive mount would take for a portion of the set, never for finding members.
enum class LetterCase { Exact, Any };
std::optional<std::int64_t> ParsePortionName(std::string_view fileName, std::string_view base,
                                             LetterCase letterCase = LetterCase::Exact);
// The number part of a portion's name: decimal digits without a leading zero that fit.
std::optional<std::int64_t> ParsePortionNumber(std::string_view digits);
// The portion number `fileName` has in the set named after its own base (PortionBaseName):
// 1 for NAME.1 and NAME.exe, n for NAME.n. Empty for a name that is no portion.
std::optional<std::int64_t> PortionNumberOf(std::string_view fileName);
// Whether `fileName` is a numbered first portion (NAME.1): what the lists and the search
// look for besides the self-rebuilding NAME.exe.
bool IsNumberedFirstPortion(std::string_view fileName);

// The numbers of the portions of the set named after `base` that `folder` holds, by
// ParsePortionName (a self-rebuilding first portion counts as 1). The listing is bounded by
// the folder's entries, never by a number read from a name.
std::set<std::int64_t> ListPortionNumbers(const std::filesystem::path& folder, std::string_view base);

// Whether the regular file at `path` ends with the end marker; only its last bytes are read.
bool PortionEndsWithMarker(const std::filesystem::path& path);

// The first portion of the set that the portion named `entryName` belongs to.
struct FirstPortionLocation {
    std::filesystem::path path;  // as spelled in the folder; where it would be when missing
    std::string baseName;        // from `entryName`
    bool selfRebuilding = false;
};
// Whatever portion was chosen, a set is read from its first: base + "1", or base + "exe" in
// any letter case when there is no base + "1" (or the entry is that self-rebuilding portion).
// The base keeps the entry's exact spelling: see ParsePortionName.
FirstPortionLocation LocateFirstPortion(const std::filesystem::path& folder, std::string_view entryName);

enum class FirstHeaderStatus {
    Ok,
    NoStubHeader,  // self-rebuilding, but no stub size's offset holds the marker
    SeekFailed,
    NotSplitFile,  // as HeaderStatus::NotSplitFile
    Damaged,       // HeaderStatus::Truncated or BadSize
};
// Reads the header of an open first portion: behind its stub when it is self-rebuilding (the
// stub sizes are those of the data files in `stubFolder`), else from the start. `offset` is
// set to where the header starts; on success the file stands at the first data byte.
FirstHeaderStatus ReadFirstPortionHeader(File& in, bool selfRebuilding,
                                         const std::filesystem::path& stubFolder, SplitHeader& header,
                                         std::int64_t& offset);

// The last component of a stored path. A path in Windows form (a drive "X:", a leading '\' or
// "\\server") is cut at its last '\' or '/' or its drive's colon; any other path (one made
// here starts with '/') only at its last '/', so a name made here keeps its '\' and ':'.
std::string StoredPathFileName(std::string_view storedPath);
// Text for display: the bytes as UTF-8 when valid, otherwise read as Windows-1252.
std::string DisplayText(std::string_view bytes);
// A safe name for the rebuilt file: the stored path's file name, unless it is empty, ".",
// "..", or holds a '/' or NUL; then the portion base name without its final dot. A name
// stored by this system keeps its bytes; one stored by Windows is read as Windows-1252.
std::string SafeOutputName(std::string_view storedPath, std::string_view portionBase);

}  // namespace zarnik
