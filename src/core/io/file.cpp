// SPDX-License-Identifier: MIT
#include "file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>

#include <utility>

namespace zarnik {

// Wraps one POSIX descriptor that the object owns, with -1 standing for none. Open and Adopt first
// close whatever was held, and the destructor closes what is left. Reads and writes continue from
// the descriptor's own offset, which Seek sets, and repeat a call that a signal interrupted before
// it moved any data. Failed system calls in Open, Read and Write leave an error number in m_error,
// which later successes do not clear.
File::~File() {
    Close();
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_sizeAtOpen(std::exchange(other.m_sizeAtOpen, -1)) {}

File& File::operator=(File&& other) noexcept {
    // Without this check a self-move would close the descriptor and end up holding -1.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_sizeAtOpen = std::exchange(other.m_sizeAtOpen, -1);
    }
    return *this;
}

bool File::Open(const std::filesystem::path& path, Mode mode) {
    Close();
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY | O_NONBLOCK;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR | O_NONBLOCK;
            break;
        case Mode::CreateTruncate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
    }
    // A FIFO opened for reading waits for a writer, and a device may wait for its medium:
    // the open does not block, and whatever is not a regular file is refused before it is
    // read. Only then is the descriptor made blocking again for ordinary reads.
    do {
        m_fd = ::open(path.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    if (mode != Mode::CreateTruncate) {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A folder can be opened for reading, so it is caught here and reported as EISDIR;
            // other kinds give EINVAL.
            m_error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            Close();
            return false;
        }
        m_sizeAtOpen = st.st_size;
        // Of the flags F_SETFL changes the open set only O_NONBLOCK: clearing them all in one
        // call spares asking for them first.
        if (::fcntl(m_fd, F_SETFL, 0) != 0) {
            // Saved before Close, whose own system call could overwrite errno.
            m_error = errno;
            Close();
            return false;
        }
    }
    return true;
}

void File::Adopt(int fd) {
    Close();
    m_fd = fd;
}

bool File::Close() {
    if (m_fd < 0) {
        return true;
    }
    const int rc = ::close(m_fd);
    // Forgotten even when close reports an error: Linux has released the number by then, and
    // closing it again could hit a file opened since.
    m_fd = -1;
    m_sizeAtOpen = -1;
    return rc == 0;
}

std::int64_t File::Read(void* data, std::size_t size) {
    if (m_fd < 0) {
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size);
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

std::int64_t File::ReadFull(void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    // One Read may return less than asked. With 100 bytes wanted, reads of 60 and 40 give 100,
    // while 60 and then the end give 60. A failure returns -1 even if earlier reads brought bytes
    // in.
    while (done < size) {
        const std::int64_t n = Read(bytes + done, size - done);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool File::Write(const void* data, std::size_t size) {
    if (m_fd < 0) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = errno;
            return false;
        }
        // No progress with bytes still to write would loop forever, so it is reported as a full
        // disk.
        if (n == 0) {
            m_error = ENOSPC;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Write(const void* head, std::size_t headSize, const void* data, std::size_t size) {
    if (m_fd < 0) {
        return false;
    }
    iovec parts[2] = {{const_cast<void*>(head), headSize}, {const_cast<void*>(data), size}};
    // Runs only until the head is out; an empty head goes straight to the plain Write below.
    while (parts[0].iov_len > 0) {
        const ssize_t n = ::writev(m_fd, parts, 2);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = errno;
            return false;
        }
        if (n == 0) {
            m_error = ENOSPC;
            return false;
        }
        const std::size_t done = static_cast<std::size_t>(n);
        // Only part of the head went out: the next call starts behind it, with the data still
        // whole.
        if (done < parts[0].iov_len) {
            parts[0].iov_base = static_cast<unsigned char*>(parts[0].iov_base) + done;
            parts[0].iov_len -= done;
            continue;
        }
        // With a 16-byte head and 100 bytes of data, a call that takes 50 has written the head and
        // 34 data bytes, so Write gets the remaining 66.
        const std::size_t intoData = done - parts[0].iov_len;
        parts[0].iov_len = 0;
        return Write(static_cast<const unsigned char*>(data) + intoData, size - intoData);
    }
    return Write(data, size);
}

bool File::Seek(std::int64_t offset) {
    return m_fd >= 0 && ::lseek(m_fd, offset, SEEK_SET) == offset;
}

std::int64_t File::Position() const {
    // Moving by zero bytes from the current place reports the offset without changing it.
    return m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
}

// Asks the system each time, so it sees growth since the open, which SizeAtOpen does not, and it
// leaves the offset alone.
std::int64_t File::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return -1;
    }
    return st.st_size;
}

}  // namespace zarnik
