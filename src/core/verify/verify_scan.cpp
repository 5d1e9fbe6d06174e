// SPDX-License-Identifier: MIT
// The verify engine's reading of one set: finding and opening its files (the first portion and
// its header, the checksum file beside it, each later portion, and what a portion's absence
// means), reading the portions' data (each portion's bytes hashed, its data counted or
// inflated, its end marker looked for, its checksum line compared), and the verdict.

#include "core/verify/verify_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "core/engine/engine_messages.h"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

enum class OpenResult { Ok, Missing, NotRegular, Failed };

// Only a regular file is read: the open does not block (a FIFO or a device under a portion's
// name would), and anything that is not a regular file is refused before the first read.
OpenResult OpenRegular(const fs::path& path, File& file) {
    if (file.Open(path, File::Mode::Read)) {
        return OpenResult::Ok;
    }
    switch (file.Error()) {
        case ENOENT:
        case ENOTDIR:
            return OpenResult::Missing;
        case EISDIR:
        case EINVAL:  // File::Open's answer to anything that is not a regular file
            return OpenResult::NotRegular;
        default:
            return OpenResult::Failed;
    }
}

}  // namespace

bool VerifyScan::OpenFirst() {
    const FirstPortionLocation first = LocateFirstPortion(m_folder, m_entry);
    m_report.baseName = first.baseName;
    m_report.selfRebuilding = first.selfRebuilding;
    m_firstPath = first.path;
    switch (OpenRegular(m_firstPath, m_first)) {
        case OpenResult::Ok:
            break;
        case OpenResult::NotRegular:
            return Fail(VerifyFault::NotRegular, 1);
        case OpenResult::Missing:
            return Fail(VerifyFault::FirstMissing, 1);
        case OpenResult::Failed:
            return Fail(VerifyFault::CannotOpen, 1);
    }
    m_report.baseName = PortionBaseName(m_firstPath.filename().string());
    SplitHeader header;
    std::int64_t offset = 0;
    switch (ReadFirstPortionHeader(m_first, m_report.selfRebuilding, m_ctx.stubFolder, header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
            return Fail(VerifyFault::StubHeaderNotFound, 1);
        case FirstHeaderStatus::SeekFailed:
            return Fail(VerifyFault::ReadFailed, 1);
        case FirstHeaderStatus::NotSplitFile:
            return Fail(VerifyFault::NotSplitFile, 1);
        case FirstHeaderStatus::Damaged:
            return Fail(VerifyFault::DamagedHeader, 1);
    }
    m_report.header = header;
    return true;
}

// The set's checksum file, when there is anything under its name. Whatever is there is
// evidence: a file that cannot be used is a fault, never a set without a checksum file.
bool VerifyScan::LoadChecksum() {
    SetChecksum checksum = LoadSetChecksum(m_folder, m_report.baseName, m_firstPath.filename().string());
    if (!checksum.Present()) {
        return true;
    }
    m_report.checksumPath = checksum.path;
    if (checksum.status != ChecksumFileStatus::Ok) {
        m_report.checksumLine = checksum.badLine;
        return Fail(VerifyFault::ChecksumFileDamaged, 0);
    }
    if (checksum.otherSet) {
        return Fail(VerifyFault::ChecksumOtherSet, 0);
    }
    m_checksumCount = checksum.portionCount;
    m_checksums = std::move(checksum.list);
    return true;
}

bool VerifyScan::OpenNext(std::int64_t n, File& file, fs::path& path) {
    if (m_removable) {
        const Answer answer = ShowMessage(m_ctx, EngineMessage::NextDisk);
        if (answer == Answer::Cancel) {
            return Cancel();
        }
    }
    // A portion is named exactly after the first: a name in another letter case belongs to
    // another set.
    path = PortionName(m_folder, m_report.baseName, n);
    switch (OpenRegular(path, file)) {
        case OpenResult::Ok:
            return true;
        case OpenResult::NotRegular:
            return Fail(VerifyFault::NotRegular, n);
        case OpenResult::Failed:
            return Fail(VerifyFault::CannotOpen, n);
        case OpenResult::Missing:
            break;
    }
    // A later portion in the folder makes this a gap; without one the previous portion was
    // the last there is, and it lacked the end marker.
    if (m_removable) {
        m_report.missing = {{n}, 1};
        return Fail(VerifyFault::Gap, n);
    }
    if (m_listed.upper_bound(n) == m_listed.end()) {
        return Fail(VerifyFault::EndMissing, n - 1);
    }
    m_report.missing = GapAt(m_folder, m_report.baseName, m_listed, n);
    return Fail(VerifyFault::Gap, n);
}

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

bool VerifyScan::Finish(std::int64_t last) {
    const std::int64_t originalSize = m_report.header->originalSize;
    if (m_inflate && !m_inflate->Done()) {
        return Fail(VerifyFault::DataDamaged, last);
    }
    if (m_report.rebuiltBytes != originalSize) {
        return Fail(VerifyFault::LengthMismatch, last);
    }
    if (m_digests) {
        m_report.rebuiltSha256 = m_rebuiltSha.Final();
    }
    // On removable drives the checksum file lies beside the last portion, on the last disk.
    if (m_removable && m_options.useChecksumFile) {
        if (!LoadChecksum()) {
            return false;
        }
        for (const VerifyPortion& portion : m_report.portions) {
            if (m_checksums && !CheckPortion(portion)) {
                return false;
            }
        }
    }
    if (m_checksums) {
        // Lines for portions beyond the one that ends the set describe a longer set.
        if (m_checksumCount != last) {
            return Fail(VerifyFault::ChecksumOtherSet, 0);
        }
        if (m_checksums->original && m_checksums->original->sha256 != m_report.rebuiltSha256) {
            return Fail(VerifyFault::RebuiltMismatch, last);
        }
    }
    m_report.strays =
        m_removable ? StraysAfter(m_folder, m_report.baseName, last, true) : NumbersAfter(m_listed, last);
    if (!m_report.strays.empty()) {
        return Fail(VerifyFault::Stray, m_report.strays.shown.front());
    }
    const bool checked = m_inflate || !m_report.checksumPath.empty();
    m_report.verdict = checked ? VerifyVerdict::Whole : VerifyVerdict::WholeUnchecked;
    return true;
}

VerifyReport VerifyScan::Run() {
    if (!OpenFirst()) {
        return m_report;
    }
    m_removable = m_ctx.drives.Type(m_folder) == DriveType::Removable;
    if (!m_removable) {
        m_listed = ListPortionNumbers(m_folder, m_report.baseName);
    }
    m_digests = m_options.digests || m_removable;
    if (m_options.useChecksumFile && !m_removable) {
        if (!LoadChecksum()) {
            return m_report;
        }
        m_digests = m_digests || m_checksums.has_value();
    }
    const SplitHeader& header = *m_report.header;
    if (header.compressed) {
        m_inflate = std::make_unique<InflateStream>([this](const unsigned char* data, std::size_t size) {
            m_report.rebuiltBytes += static_cast<std::int64_t>(size);
            // Work stays bounded by the header: more output than its size is already a fault.
            if (m_report.rebuiltBytes > m_report.header->originalSize) {
                return false;
            }
            if (m_digests) {
                m_rebuiltSha.Update(data, size);
            }
            return true;
        });
    }
    m_buffer.resize(kVerifyReadSize + kVerifyMarkerSize);
    m_ctx.work.phase = WorkPhase::Verifying;
    m_ctx.work.total = header.originalSize;
    m_ctx.work.bytes = 0;
    m_ctx.Report();

    const std::int64_t dataOffset = m_first.Position();
    File file = std::move(m_first);
    fs::path path = m_firstPath;
    for (std::int64_t n = 1;; ++n) {
        if (n > 1 && !OpenNext(n, file, path)) {
            return m_report;
        }
        bool endReached = false;
        if (!ReadPortion(n, file, path, n == 1 ? dataOffset : 0, endReached)) {
            return m_report;
        }
        file.Close();
        if (endReached) {
            Finish(n);
            return m_report;
        }
    }
}

}  // namespace zarnik
