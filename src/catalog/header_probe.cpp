// SPDX-License-Identifier: MIT
#include "catalog/header_probe.h"

#include <string>
#include <utility>

#include "core/sealed/seal_format.h"
#include "core/sealed/sealed_set.h"

namespace zarnik {

// Opens candidate files and maps the outcome of ReadHeaderFields to the statuses the lists use.
// The stored path and size text are moved out only when the header reads whole; in the other cases
// the probe keeps its default format and empty strings.
bool OpenRegularFile(const std::filesystem::path& path, File& file) {
    return file.Open(path, File::Mode::Read);
}

namespace {

// A sealed first portion is listed only when its readable header decodes: a newer version's
// is still one (its rebuild says that this version cannot read it), a cut or garbled one is
// as damaged as a plain header cut short.
HeaderProbe ProbeSealedHeader(File& in) {
    HeaderProbe probe;
    std::string bytes(sealed::kSealedHeaderBytes, '\0');
    const std::int64_t got = in.ReadFull(bytes.data(), bytes.size());
    if (got < 0) {
        probe.status = HeaderProbe::Status::ReadFailed;
        return probe;
    }
    bytes.resize(static_cast<std::size_t>(got));
    sealed::SealedHeader header;
    switch (sealed::DecodeSealedHeader(bytes, header)) {
        case sealed::SealedHeaderStatus::Ok:
        case sealed::SealedHeaderStatus::UnknownVersion:
        case sealed::SealedHeaderStatus::CostBeyondBounds:
            probe.status = HeaderProbe::Status::Sealed;
            break;
        case sealed::SealedHeaderStatus::NotSealed:
        case sealed::SealedHeaderStatus::Truncated:
        case sealed::SealedHeaderStatus::BadField:
            probe.status = in.Error() != 0 ? HeaderProbe::Status::ReadFailed : HeaderProbe::Status::CutShort;
            break;
    }
    return probe;
}

}  // namespace

HeaderProbe ProbeHeader(File& in) {
    const std::int64_t start = in.Position();
    unsigned char first = 0;
    if (start >= 0 && in.Read(&first, 1) == 1 && sealed::IsSealedFirstByte(first) && in.Seek(start)) {
        return ProbeSealedHeader(in);
    }
    HeaderProbe probe;
    if (start < 0 || !in.Seek(start)) {
        probe.status = HeaderProbe::Status::ReadFailed;
        return probe;
    }
    SplitHeader header;
    switch (ReadHeaderFields(in, header)) {
        case HeaderStatus::Ok:
            probe.status = HeaderProbe::Status::SplitFile;
            probe.format = header.format;
            probe.storedPath = std::move(header.storedPath);
            probe.sizeText = std::move(header.sizeText);
            break;
        case HeaderStatus::NotSplitFile:
            probe.status = HeaderProbe::Status::NotSplitFile;
            break;
        case HeaderStatus::Truncated:
            probe.status = in.Error() != 0 ? HeaderProbe::Status::ReadFailed : HeaderProbe::Status::CutShort;
            break;
        case HeaderStatus::BadSize:
            // A size field that is no number is as damaged as a header cut short.
            probe.status = HeaderProbe::Status::CutShort;
            break;
    }
    return probe;
}

bool IsSealedFirstPortion(const std::filesystem::path& path, const StubSizeList& stubSizes) {
    File file;
    if (!OpenRegularFile(path, file)) {
        return false;
    }
    if (HasExeExtension(path.filename().string()) && !FindStubHeader(file, stubSizes)) {
        return false;
    }
    return ProbeHeader(file).status == HeaderProbe::Status::Sealed;
}

}  // namespace zarnik
