#include "catalog/header_probe.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace zarnik {

bool OpenRegularFile(const std::filesystem::path& path, File& file) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    file.Adopt(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.Close();
        return false;
    }
    return true;
}

HeaderProbe ProbeHeader(File& in) {
    HeaderProbe probe;
    unsigned char marker = 0;
    const std::int64_t got = in.Read(&marker, 1);
    if (got < 0) {
        probe.status = HeaderProbe::Status::ReadFailed;
        return probe;
    }
    if (got == 0) {
        probe.status = HeaderProbe::Status::CutShort;
        return probe;
    }
    if (marker != kMarker15 && marker != kMarker10) {
        probe.status = HeaderProbe::Status::NotSplitFile;
        return probe;
    }
    probe.format = marker == kMarker15 ? SplitFormat::V15 : SplitFormat::V10;
    std::string* field = &probe.storedPath;
    // Small blocks: a header is a few dozen bytes, and nothing past it is wanted.
    char block[512];
    for (;;) {
        const std::int64_t n = in.Read(block, sizeof block);
        if (n < 0) {
            probe.status = HeaderProbe::Status::ReadFailed;
            return probe;
        }
        if (n == 0) {
            probe.status = HeaderProbe::Status::CutShort;
            return probe;
        }
        for (std::int64_t i = 0; i < n; ++i) {
            if (static_cast<unsigned char>(block[i]) == kFieldEnd) {
                if (field == &probe.sizeText) {
                    probe.status = HeaderProbe::Status::SplitFile;
                    return probe;
                }
                field = &probe.sizeText;
            } else if (field->size() == kMaxHeaderField) {
                probe.status = HeaderProbe::Status::CutShort;
                return probe;
            } else {
                field->push_back(block[i]);
            }
        }
    }
}

}  // namespace zarnik
