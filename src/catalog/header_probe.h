// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/format/format.h"
#include "core/io/file.h"

namespace zarnik {

// The first portion's header as the file lists and the search results read it: the format
// marker, the stored path and the size text, read by ReadHeaderFields; the compressed flag is
// not read.
struct HeaderProbe {
    enum class Status {
        SplitFile,     // a marker and both fields, the size a number
        NotSplitFile,  // empty, or the first byte is no format marker
        CutShort,      // a damaged header: the file ends before the second field end byte, a
                       // field is longer than kMaxHeaderField, or the size is no number
        ReadFailed,    // the system refused a read
        // a password-protected first portion whose readable header decodes (or is of a newer
        // version): its name and size are sealed, so the probe has neither
        Sealed,
    };
    Status status = Status::NotSplitFile;
    SplitFormat format = SplitFormat::V15;
    std::string storedPath;  // bytes as stored
    std::string sizeText;    // bytes as stored
};

// Opens a regular file for reading. Pipes, sockets and devices are refused without waiting
// for a writer, so a list never hangs on a pipe that carries a candidate's name.
bool OpenRegularFile(const std::filesystem::path& path, File& file);

// Reads the header from the file's current position, which must be freshly opened or placed
// there by FindStubHeader (a read failure is told from File::Error): one byte, and the two
// fields only when that byte is a format marker; the readable part of a sealed header when it
// is the sealed marker.
HeaderProbe ProbeHeader(File& in);

// Whether the first portion at `path` is password-protected; a "*.exe" one is looked at behind
// `stubSizes`. Anything that cannot be read is not.
bool IsSealedFirstPortion(const std::filesystem::path& path, const StubSizeList& stubSizes);

}  // namespace zarnik
