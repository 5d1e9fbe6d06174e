// SPDX-License-Identifier: MIT
#include "core/io/spliced_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zarnik {
namespace {

// The pipe asked for: the most an unprivileged process may have by default. Half of it is one
// piece, so that a piece whose source starts inside a page still fits in the pipe's slots.
constexpr int kPipeSize = 1 << 20;
// A pipe that stays smaller than this (a system with a lower limit) gives no gain over the
// kernel's own copy.
constexpr int kSmallestUsefulPipe = 256 << 10;

bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF || error == EXDEV ||
           error == EPERM;
}

}  // namespace

SplicedCopy::~SplicedCopy() {
    Close();
}

SplicedCopy::SplicedCopy(SplicedCopy&& other) noexcept
    : m_read(other.m_read), m_write(other.m_write), m_step(other.m_step), m_refused(other.m_refused) {
    other.m_read = -1;
    other.m_write = -1;
}

SplicedCopy& SplicedCopy::operator=(SplicedCopy&& other) noexcept {
    if (this != &other) {
        Close();
        m_read = other.m_read;
        m_write = other.m_write;
        m_step = other.m_step;
        m_refused = other.m_refused;
        other.m_read = -1;
        other.m_write = -1;
    }
    return *this;
}

void SplicedCopy::Close() {
    if (m_read >= 0) {
        ::close(m_read);
    }
    if (m_write >= 0) {
        ::close(m_write);
    }
    m_read = -1;
    m_write = -1;
}

bool SplicedCopy::Open() {
    if (m_read >= 0) {
        return true;
    }
    if (m_refused) {
        return false;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        m_refused = true;
        return false;
    }
    m_read = ends[0];
    m_write = ends[1];
    ::fcntl(m_write, F_SETPIPE_SZ, kPipeSize);
    const int size = ::fcntl(m_write, F_GETPIPE_SZ);
    if (size < kSmallestUsefulPipe) {
        Close();
        m_refused = true;
        return false;
    }
    m_step = size / 2;
    return true;
}

SplicedCopy::Outcome SplicedCopy::Copy(int in, std::int64_t offset, int out, std::int64_t count) {
    Outcome outcome;
    struct stat st {};
    if (count <= 0) {
        return outcome;
    }
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || !Open()) {
        outcome.status = Status::Unsupported;
        return outcome;
    }
    std::int64_t at = ::lseek(out, 0, SEEK_CUR);
    if (at < 0) {
        outcome.status = Status::Unsupported;
        return outcome;
    }
    loff_t from = offset;
    while (outcome.copied < count) {
        // Up to the output's next multiple of the step: every later piece is a whole step.
        const std::int64_t piece = std::min(count - outcome.copied, m_step - at % m_step);
        std::int64_t filled = 0;
        while (filled < piece) {
            const ssize_t n = ::splice(in, &from, m_write, nullptr, static_cast<std::size_t>(piece - filled),
                                       SPLICE_F_MOVE);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                const int error = errno;
                if (filled == 0 && outcome.copied == 0 && Unsupported(error)) {
                    outcome.status = Status::Unsupported;
                    return outcome;
                }
                if (filled == 0) {
                    outcome.status = Status::ReadFailed;
                    return outcome;
                }
                outcome.status = Status::ReadFailed;
                break;  // what the pipe holds still goes out, then the failure is told
            }
            if (n == 0) {
                break;  // the source ended
            }
            filled += n;
        }
        std::int64_t drained = 0;
        while (drained < filled) {
            const ssize_t n = ::splice(m_read, nullptr, out, nullptr,
                                       static_cast<std::size_t>(filled - drained), SPLICE_F_MOVE);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int error = n < 0 ? errno : 0;
                // What is left in the pipe belongs to no later copy: a new pipe next time.
                Close();
                // An output that takes no spliced writes refuses the first one; the source
                // was read at an offset, so nothing is lost.
                outcome.status =
                    outcome.copied == 0 && Unsupported(error) ? Status::Unsupported : Status::WriteFailed;
                return outcome;
            }
            drained += n;
            outcome.copied += n;
            at += n;
        }
        if (outcome.status != Status::Ok || filled < piece) {
            return outcome;
        }
    }
    return outcome;
}

}  // namespace zarnik
