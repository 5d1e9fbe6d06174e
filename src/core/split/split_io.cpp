// SPDX-License-Identifier: MIT
#include "core/split/split_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zarnik {

// A route found unsupported stays off for this copier's later calls too, whichever files they
// name. Each route resumes where the last one stopped; a `count` of 0 returns Ok without reading
// or writing.
CopyStatus RangeCopier::Copy(File& in, std::int64_t offset, File& out, std::int64_t count) {
    if (m_spliced && count > 0) {
        const SplicedCopy::Outcome moved = m_splice.Copy(in.Descriptor(), offset, out.Descriptor(), count);
        if (moved.status == SplicedCopy::Status::Unsupported) {
            m_spliced = false;
        } else {
            // Counted before the status is checked, because these bytes are already in `out`: if 4
            // of 10 MiB moved before a failure, the buffered copy takes the remaining 6 from
            // `offset` + 4 MiB instead of writing the first 4 twice.
            offset += moved.copied;
            count -= moved.copied;
            if (moved.status != SplicedCopy::Status::Ok) {
                // Let the buffered copy say which side failed.
                return CopyBuffered(in, offset, out, count);
            }
        }
    }
    while (count > 0 && m_kernelCopy) {
        loff_t from = offset;
        // The explicit source offset leaves the descriptor's own position alone, so threads can
        // share `in`; the null one writes at `out`'s position and advances it. A short count is
        // normal and loops.
        const ssize_t n = ::copy_file_range(in.Descriptor(), &from, out.Descriptor(), nullptr,
                                            static_cast<std::size_t>(count), 0);
        if (n > 0) {
            offset += n;
            count -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                      errno == EBADF || errno == EPERM)) {
            // Not supported between these two files: use the buffer from now on.
            m_kernelCopy = false;
            break;
        }
        // A failure, or the source ended early: let the buffered copy say which side failed.
        return CopyBuffered(in, offset, out, count);
    }
    return CopyBuffered(in, offset, out, count);
}

CopyStatus RangeCopier::CopyBuffered(File& in, std::int64_t offset, File& out, std::int64_t count) {
    while (count > 0) {
        const std::size_t want = count < static_cast<std::int64_t>(m_buffer.size())
                                     ? static_cast<std::size_t>(count)
                                     : m_buffer.size();
        ssize_t n;
        do {
            n = ::pread(in.Descriptor(), m_buffer.data(), want, offset);
        } while (n < 0 && errno == EINTR);
        // Zero is the end of the source with bytes still owed.
        if (n <= 0) {
            return CopyStatus::ReadFailed;
        }
        // Writes `n`, not `want`, since a read may come back short.
        if (!out.Write(m_buffer.data(), static_cast<std::size_t>(n))) {
            return CopyStatus::WriteFailed;
        }
        offset += n;
        count -= n;
    }
    return CopyStatus::Ok;
}

}  // namespace zarnik
