// SPDX-License-Identifier: MIT
// The stored portion's fast path: the portion's data goes to the output inside the kernel.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/engine/engine_messages.h"
#include "core/rebuild/rebuild_transfer.h"

namespace zarnik {
namespace {

constexpr std::size_t kMarkerSize = static_cast<std::size_t>(kEndMarkerLength);
// A stored portion goes to the output in kernel copies of this size: a portion of any common
// size in one call, and cancel read between them. Steps of 1 MiB cost about a tenth more
// kernel time than steps of 32 MiB, larger ones no less; one call of 1 GiB would hold the
// thread for a second.
constexpr std::int64_t kKernelStep = std::int64_t{32} << 20;

}  // namespace

RebuildTransfer::Step RebuildTransfer::CopyInKernel(bool& endReached, bool& handled) {
    handled = false;
    // The size the portion's open found: a portion that changes after it is short or long
    // where the copy or the marker's read meets it, and the reads name that.
    const std::int64_t size = m_job.portion.SizeAtOpen();
    const std::int64_t at = m_portionDataStart + m_readFromPortion;
    const std::int64_t data = size - at;
    const std::int64_t missing = m_job.header.originalSize - m_sinkBytes;
    // A file that says it holds nothing may still read (some files of the system's own do):
    // only the reads can tell.
    if (size < 0 || data <= 0 || missing < 0) {
        return Step::Ok;
    }
    // Only two lengths tell how the portion ends before a byte is copied: all of it is data
    // (the set still lacks at least that much), or its data completes the set and the end
    // marker follows. Any other length is a fault the reads name.
    const bool last = data == missing + kEndMarkerLength;
    if (!last && data > missing) {
        return Step::Ok;
    }
    // Its final bytes, read first: the marker of the last portion; on any other whether it
    // ends with the marker's text taken as data, or with the start of a marker cut short.
    unsigned char tail[kMarkerSize];
    const std::size_t tailSize = static_cast<std::size_t>(std::min(data, kEndMarkerLength));
    if (tailSize > 0) {
        ssize_t n;
        do {
            n = ::pread(m_job.portion.Descriptor(), tail, tailSize,
                        size - static_cast<std::int64_t>(tailSize));
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(tailSize)) {
            return Step::Ok;
        }
    }
    const bool marker = tailSize == kMarkerSize && std::memcmp(tail, kEndMarker.data(), kMarkerSize) == 0;
    if (last && !marker) {
        return Step::Ok;
    }
    const std::int64_t length = last ? missing : data;
    std::int64_t copied = 0;
    while (copied < length) {
        const std::int64_t want = std::min(length - copied, kKernelStep);
        const ssize_t n = ::copy_file_range(m_job.portion.Descriptor(), nullptr, m_output.Descriptor(),
                                            nullptr, static_cast<std::size_t>(want), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Refused (another file system, a device or pipe as the output, an old kernel) or
            // failed: the reads and writes take over from the same place, and report a real
            // failure of either side as their own.
            m_kernelCopy = false;
            return Step::Ok;
        }
        if (n == 0) {
            return Step::Ok;  // the portion is shorter than it was a moment ago: the reads tell
        }
        copied += n;
        m_counter += n;
        m_readFromPortion += n;
        m_sinkBytes += n;
        Progress(false);
        if (CancelNow()) {
            return Step::Cancelled;
        }
    }
    handled = true;
    m_job.portion.Close();
    if (last) {
        m_counter += kEndMarkerLength;
        m_readFromPortion += kEndMarkerLength;
        Progress(false);
        endReached = true;
        return Step::Ok;
    }
    // All data: marker text at its end was data too, as the reads would have taken it.
    m_markerTakenAsData = marker;
    m_endsWithCutMarker = EndsWithCutMarker(tail, tailSize);
    Progress(false);
    return Step::Ok;
}

}  // namespace zarnik
