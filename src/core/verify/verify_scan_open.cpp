// SPDX-License-Identifier: MIT
// Finding and opening the files of a set being verified: the first portion and its header, the
// checksum file beside it, each later portion, and what a portion's absence means.

#include <cerrno>
#include <utility>

#include "core/engine/engine_messages.h"
#include "core/verify/verify_scan.h"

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

}  // namespace zarnik
