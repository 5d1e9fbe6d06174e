// SPDX-License-Identifier: MIT
#include "catalog/header_probe.h"

#include <utility>

namespace zarnik {

// Opens candidate files and maps the outcome of ReadHeaderFields to the statuses the lists use.
// The stored path and size text are moved out only when the header reads whole; in the other cases
// the probe keeps its default format and empty strings.
bool OpenRegularFile(const std::filesystem::path& path, File& file) {
    return file.Open(path, File::Mode::Read);
}

HeaderProbe ProbeHeader(File& in) {
    HeaderProbe probe;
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
            // Truncated covers both a file that ends early and a read that fails, and only the
            // file's error number tells them apart.
            probe.status = in.Error() != 0 ? HeaderProbe::Status::ReadFailed : HeaderProbe::Status::CutShort;
            break;
        case HeaderStatus::BadSize:
            // A size field that is no number is as damaged as a header cut short.
            probe.status = HeaderProbe::Status::CutShort;
            break;
    }
    return probe;
}

}  // namespace zarnik
