// SPDX-License-Identifier: MIT
#include "core/verify/verify_engine.h"

#include <memory>
#include <system_error>
#include <utility>

#include "core/sealed/verify_sealed.h"
#include "core/verify/verify_scan.h"

namespace zarnik {

namespace fs = std::filesystem;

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

VerifyReport VerifySet(EngineContext& ctx, const fs::path& folder, std::string_view entryName,
                       const VerifyOptions& options) {
    // A password-protected set, verified without its password: what can be checked is.
    if (IsSealedSet(folder, entryName, ctx.stubFolder)) {
        return VerifySealedSet(ctx, folder, entryName, nullptr, options.useChecksumFile).report;
    }
    VerifyScan scan(ctx, folder, entryName, options);
    return scan.Run();
}

}  // namespace zarnik
