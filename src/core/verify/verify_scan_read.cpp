// SPDX-License-Identifier: MIT
// Reading the portions of a set being verified: each portion's bytes hashed, its data counted
// or inflated, its end marker looked for, and its checksum line compared.

#include <algorithm>
#include <cstring>

#include "core/verify/verify_scan.h"

namespace zarnik {

namespace fs = std::filesystem;

bool VerifyScan::Hash(File& file, std::int64_t count, Sha256& sha) {
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, kVerifyReadSize));
        const std::int64_t n = file.Read(m_buffer.data(), want);
        if (n <= 0) {
            return false;
        }
        sha.Update(m_buffer.data(), static_cast<std::size_t>(n));
        count -= n;
    }
    return true;
}

void VerifyScan::FeedData(const unsigned char* data, std::size_t size) {
    if (size == 0 || m_dataFault != VerifyFault::None) {
        return;
    }
    m_report.dataBytes += static_cast<std::int64_t>(size);
    const std::int64_t originalSize = m_report.header->originalSize;
    if (!m_inflate) {
        // Data beyond the header's size can never belong to the set, whatever follows.
        if (m_report.dataBytes > originalSize) {
            m_dataFault = VerifyFault::LengthMismatch;
            return;
        }
        m_report.rebuiltBytes = m_report.dataBytes;
        if (m_digests) {
            m_rebuiltSha.Update(data, size);
        }
        return;
    }
    switch (m_inflate->Feed(data, size)) {
        case InflateStream::Status::Ok:
            break;
        case InflateStream::Status::SinkFailed:
            m_dataFault = VerifyFault::LengthMismatch;
            break;
        case InflateStream::Status::DataError:
            m_dataFault = VerifyFault::DataDamaged;
            break;
    }
}

// Reads one portion to its end. The last 19 bytes read are held back until the portion
// ends: only then does it show whether they are the end marker.
bool VerifyScan::ReadPortion(std::int64_t n, File& file, const fs::path& path, std::int64_t dataOffset,
                             bool& endReached) {
    Host& host = m_ctx.host;
    m_report.portions.push_back({n, path, file.Size(), {}});
    VerifyPortion& portion = m_report.portions.back();
    WorkProgress& work = m_ctx.work;
    work.portion = n;
    work.portionTotal = portion.size;
    m_ctx.Report();
    Sha256 sha;
    std::int64_t position = dataOffset;
    if (m_digests && dataOffset > 0) {
        // The first portion's line covers the whole file: stub and header too.
        if (!file.Seek(0) || !Hash(file, dataOffset, sha)) {
            return Fail(VerifyFault::ReadFailed, n);
        }
    }
    unsigned char* buffer = m_buffer.data();
    std::size_t held = 0;
    for (;;) {
        const std::int64_t got = file.Read(buffer + held, kVerifyReadSize);
        if (got < 0) {
            return Fail(VerifyFault::ReadFailed, n);
        }
        if (got == 0) {
            break;
        }
        if (m_digests) {
            sha.Update(buffer + held, static_cast<std::size_t>(got));
        }
        m_counter += got;
        position += got;
        const std::size_t total = held + static_cast<std::size_t>(got);
        const std::size_t keep = std::min(total, kVerifyMarkerSize);
        FeedData(buffer, total - keep);
        std::memmove(buffer, buffer + (total - keep), keep);
        held = keep;
        work.bytes = m_counter;
        work.portionDone = position;
        work.done = m_report.rebuiltBytes;
        m_ctx.Report();
        host.Pump();
        if (host.CancelRequested()) {
            return Cancel();
        }
        // Without a checksum line to compare, the rest of a damaged portion changes nothing.
        if (m_dataFault != VerifyFault::None && !m_checksums) {
            return Fail(m_dataFault, n);
        }
    }
    const bool marker =
        held == kVerifyMarkerSize && std::memcmp(buffer, kEndMarker.data(), kVerifyMarkerSize) == 0;
    // A stored set knows its length: the marker's text at a portion's end while data is still
    // missing is data, as the rebuild takes it.
    endReached = marker && (m_inflate || m_report.dataBytes >= m_report.header->originalSize);
    if (!endReached) {
        FeedData(buffer, held);
    }
    if (m_digests) {
        portion.sha256 = sha.Final();
    }
    if (m_checksums && !CheckPortion(portion)) {
        return false;
    }
    if (m_dataFault != VerifyFault::None) {
        return Fail(m_dataFault, n);
    }
    if (endReached && !m_inflate && m_report.dataBytes != m_report.header->originalSize) {
        return Fail(VerifyFault::LengthMismatch, n);
    }
    return true;
}

bool VerifyScan::CheckPortion(const VerifyPortion& portion) {
    // The lines name the portions 1 to N of this set: a portion beyond them means that they
    // describe a set with fewer portions.
    const ChecksumEntry* entry = m_checksums->Find(portion.path.filename().string());
    if (entry == nullptr) {
        return Fail(VerifyFault::ChecksumOtherSet, 0);
    }
    if (entry->sha256 != portion.sha256) {
        return Fail(VerifyFault::ChecksumMismatch, portion.number);
    }
    return true;
}

}  // namespace zarnik
