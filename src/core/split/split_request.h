// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/deflate/deflate_stream.h"
#include "core/format/checksum_file.h"
#include "core/format/format.h"
#include "core/sealed/seal_format.h"
#include "core/sealed/secret.h"
#include "core/split/recovery_amount.h"
#include "core/split/split_io.h"

namespace zarnik {

// The portion size that stands for "Use free disk space".
inline constexpr std::int64_t kFreeSpacePortion = -1;
// The smallest portion size a split accepts ("Use free disk space" aside).
inline constexpr std::int64_t kSmallestPortion = 60000;
// The portion sizes offered by name: the room for files on a 720 KB, a 1.44 MB and a 1.63 MB
// floppy disk.
inline constexpr std::int64_t kFloppy720K = 730112;
inline constexpr std::int64_t kFloppy144M = 1457664;
inline constexpr std::int64_t kFloppy163M = 1716224;

// One split as the split command hands it to the driver.
struct SplitRequest {
    std::filesystem::path source;
    std::filesystem::path destination;
    // Bytes per portion, or kFreeSpacePortion for "Use free disk space".
    std::int64_t portionSize = kFloppy144M;
    bool selfRebuilding = false;
    // The system the self-rebuilding first portion runs on: which stub data file it gets.
    StubSystem stubSystem = StubSystem::Linux;
    bool compressed = false;
    CompressionLevel level = CompressionLevel::Normal;
    // The Progress Bars option: the progress window is shown (else only the status bar).
    bool progressBars = true;
    // Bytes moved per read or write, and between two cancel checks and pumps. Does not change
    // a single byte of the output; tests make it small to cross the cut boundaries often.
    std::size_t ioChunk = kCopyChunk;
    // Threads that deflate a compressed split; 0 means one per core. With 1 the data stream
    // is one deflate over the whole source; with more it is made of independent blocks of
    // `deflateBlock` bytes, the same bytes for any number of threads.
    int threads = 0;
    // Changes the stream of a split on several threads; tests make it small.
    std::size_t deflateBlock = kDeflateBlock;
    // The "Write a checksum file" option: the driver hashes every portion's bytes and the
    // source's data as they pass and writes them to NAME.sha256 beside the last portion
    // before it reports success.
    bool checksumFile = false;
    // Recovery files (NAME.par2, NAME.volA+B.par2) beside the last portion: the split command
    // hands the driver the companion that makes them from the finished portions.
    recovery::RecoveryAmount recovery;
    // The path the header stores and the portions are named after, when the data is read from
    // another file (standard input kept in a temporary file); empty: `source` itself.
    std::filesystem::path storedSource;

    // Password protection (core/sealed/): the password the set is sealed with, owned by the
    // caller, who wipes it; nullptr for a plain set. The key derivation's cost is stored in
    // the set; tests make it small.
    const sealed::Password* password = nullptr;
    // Whether the person asked for a password-protected set ("Protect with a password",
    // --encrypt): the caller then obtains the password and sets `password` before the split.
    bool sealed = false;
    sealed::KdfCost kdfCost = sealed::DefaultKdfCost();
    // Plain bytes per sealed chunk (stored in the set); tests make it small to cross chunk
    // boundaries often.
    std::uint32_t sealChunk = sealed::kDefaultChunk;

    const std::filesystem::path& NamedSource() const { return storedSource.empty() ? source : storedSource; }
};

// How SplitFile ended. Completed and Stopped have shown every message there is; each of the
// others leaves its one message to the split command. Whatever did not complete leaves none
// of the split's files.
enum class SplitOutcome {
    Completed,       // "Split completed successfully" was shown
    Stopped,         // stopped after showing its own message
    CannotRead,      // error 02
    SourceTooSmall,  // error 03
    CannotCreate,    // error 06
    Cancelled,       // "Operation Cancelled"
    // Error 31: the set was complete but its checksum file could not be written; the split
    // has taken its files away again.
    ChecksumNotWritten,
    // The set's companion files (SetCompanion) could not be made; the split has taken its
    // files away again and the companion knows what to say.
    CompanionFailed,
};

// What else the caller may want to know about a split.
struct SplitReport {
    bool completed = false;          // "Split completed successfully" was shown
    std::int64_t portionNumber = 1;  // the last portion started
    // With checksumFile, after a completed split: every portion's digest and the source's
    // under the name a rebuild gives the file, as NAME.sha256 holds them.
    ChecksumList checksums;
    // The folder of the last portion.
    std::filesystem::path lastFolder;
};

}  // namespace zarnik
