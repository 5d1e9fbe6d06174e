// SPDX-License-Identifier: MIT
// The header reader on any bytes a first portion may start with: what it accepts reads back
// from a header made of the same fields, what it proposes as a name is safe, and the file
// lists' probe reads the same fields from the same bytes.

#include "catalog/header_probe.h"
#include "core/format/format.h"
#include "fuzz_support.h"

using namespace zarnik;
using namespace zarnik::fuzz;

namespace {

// The first-portion header made of `header`'s fields, in the current format.
void CheckRoundTrip(const SplitHeader& header) {
    const std::string made = MakeSplitHeader(header.storedPath, header.originalSize, header.compressed);
    File file = MemoryFile(reinterpret_cast<const std::uint8_t*>(made.data()), made.size());
    SplitHeader back;
    FUZZ_CHECK(ReadSplitHeader(file, back) == HeaderStatus::Ok);
    FUZZ_CHECK(back.format == SplitFormat::V15);
    FUZZ_CHECK(back.storedPath == header.storedPath);
    FUZZ_CHECK(back.originalSize == header.originalSize);
    FUZZ_CHECK(back.compressed == header.compressed);
    FUZZ_CHECK(back.headerLength == static_cast<std::int64_t>(made.size()));
    FUZZ_CHECK(file.Position() == back.headerLength);
}

// The probe of the file lists and the core reader's fields agree on the same bytes.
void CheckProbeAgrees(const std::uint8_t* data, std::size_t size, HeaderStatus status,
                      const SplitHeader& fields) {
    File file = MemoryFile(data, size);
    const HeaderProbe probe = ProbeHeader(file);
    FUZZ_CHECK(probe.status != HeaderProbe::Status::ReadFailed);
    if (status == HeaderStatus::Ok) {
        FUZZ_CHECK(probe.status == HeaderProbe::Status::SplitFile);
        FUZZ_CHECK(probe.format == fields.format);
        FUZZ_CHECK(probe.storedPath == fields.storedPath);
        FUZZ_CHECK(probe.sizeText == fields.sizeText);
    } else {
        FUZZ_CHECK(probe.status != HeaderProbe::Status::SplitFile);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The fields only, as the lists read them.
    SplitHeader fields;
    File in = MemoryFile(data, size);
    const HeaderStatus fieldStatus = ReadHeaderFields(in, fields);
    CheckProbeAgrees(data, size, fieldStatus, fields);

    // The whole header, as the rebuild reads it.
    SplitHeader header;
    File file = MemoryFile(data, size);
    const HeaderStatus status = ReadSplitHeader(file, header);
    if (status == HeaderStatus::Ok) {
        FUZZ_CHECK(fieldStatus == HeaderStatus::Ok);
        FUZZ_CHECK(header.headerLength > 0 && header.headerLength <= static_cast<std::int64_t>(size));
        FUZZ_CHECK(file.Position() == header.headerLength);
        FUZZ_CHECK(header.originalSize >= 0);
        FUZZ_CHECK(header.storedPath.find(static_cast<char>(kFieldEnd)) == std::string::npos);
        // The bytes it was read from are the fields it gave.
        const std::string_view read = bytes.substr(0, static_cast<std::size_t>(header.headerLength));
        FUZZ_CHECK(static_cast<unsigned char>(read[0]) ==
                   (header.format == SplitFormat::V15 ? kMarker15 : kMarker10));
        FUZZ_CHECK(read.substr(1, header.storedPath.size()) == header.storedPath);
        const bool canonical = header.format == SplitFormat::V15 &&
                               header.sizeText == std::to_string(header.originalSize) &&
                               static_cast<unsigned char>(read.back()) <= 1;
        if (canonical) {
            FUZZ_CHECK(read == MakeSplitHeader(header.storedPath, header.originalSize, header.compressed));
        }
        CheckRoundTrip(header);
        const std::string name = SafeOutputName(header.storedPath, "NAME.");
        FUZZ_CHECK(IsSafeName(name));
        (void)DisplayText(header.storedPath);
    }

    // Any path and size the writer is given reads back as given; a field end byte in the path
    // is stored as '_'.
    if (size >= 8) {
        std::uint64_t raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        SplitHeader made;
        made.storedPath = StorablePath(bytes.substr(8));
        made.originalSize = static_cast<std::int64_t>(raw >> 1);
        made.compressed = (raw & 1) != 0;
        CheckRoundTrip(made);
    }

    // A name proposed from any stored path and the name of any file is safe.
    const std::size_t cut = size / 2;
    std::string fileName;
    for (const char c : bytes.substr(cut)) {
        if (c != '/' && c != '\0') {
            fileName.push_back(c);
        }
    }
    FUZZ_CHECK(IsSafeName(SafeOutputName(bytes.substr(0, cut), PortionBaseName(fileName))));
    return 0;
}
