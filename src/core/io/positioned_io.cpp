// SPDX-License-Identifier: MIT
#include "core/io/positioned_io.h"

#include <unistd.h>

#include <cerrno>

namespace zarnik {

// Moves an exact number of bytes at an explicit offset, looping because pread and pwrite may
// handle fewer than asked. Each pass advances pointer and offset by what was moved; a size of 0
// succeeds without a call.
bool ReadFullAt(int fd, void* data, std::size_t size, std::int64_t offset) {
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFullAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 also ends the loop, which would otherwise spin without progress. Bytes
        // written by earlier passes stay in the file.
        if (n <= 0) {
            return false;
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace zarnik
