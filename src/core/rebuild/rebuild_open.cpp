// SPDX-License-Identifier: MIT
#include <cerrno>
#include <limits>
#include <set>
#include <string>
#include <system_error>

#include "core/engine/engine_messages.h"
#include "core/rebuild/rebuild_engine.h"
#include "core/sealed/rebuild_sealed.h"

namespace zarnik {
namespace {

// Deflate turns no input into more than 1032 times its size (a 258-byte match in two bits);
// the slack covers the stream's header, check value and the smallest streams.
constexpr std::int64_t kMaxInflateRatio = 1032;
constexpr std::int64_t kInflateSlack = std::int64_t{1} << 16;

// Whether the header's size is more than the set's portions can hold. It is judged only when
// every portion of the set is there to see: the portions in the folder run from 1 without a
// gap, and the last of them ends with the end marker (portions after the end only add room).
// Then a stored set holds exactly its data between header and marker, and a compressed set at
// most kMaxInflateRatio times that. Across removable disks the portions are not all there.
bool SizeBeyondPortions(EngineContext& ctx, const RebuildJob& job) {
    if (ctx.drives.Type(job.portionFolder) == DriveType::Removable) {
        return false;
    }
    const std::set<std::int64_t> present = ListPortionNumbers(job.portionFolder, job.baseName);
    const auto count = static_cast<std::int64_t>(present.size());
    if (present.empty() || *present.begin() != 1 || *present.rbegin() != count) {
        return false;
    }
    std::int64_t bytes = job.firstPortionSize - job.firstDataOffset;
    std::filesystem::path last = job.firstPortionPath;
    for (std::int64_t n = 2; n <= count; ++n) {
        last = PortionName(job.portionFolder, job.baseName, n);
        std::error_code ec;
        const auto size = std::filesystem::file_size(last, ec);
        // No split writes an empty portion: a file that says it holds nothing (some files of
        // the system's own say so and still read) is left for the transfer to name.
        if (ec || size == 0) {
            return false;
        }
        bytes += static_cast<std::int64_t>(size);
    }
    if (!PortionEndsWithMarker(last)) {
        return false;
    }
    bytes -= kEndMarkerLength;
    const std::int64_t size = job.header.originalSize;
    if (!job.header.compressed) {
        return size > bytes;
    }
    return bytes < (std::numeric_limits<std::int64_t>::max() - kInflateSlack) / kMaxInflateRatio &&
           size > bytes * kMaxInflateRatio + kInflateSlack;
}

}  // namespace

std::optional<RebuildJob> OpenSplitFile(EngineContext& ctx, const std::filesystem::path& folder,
                                        std::string_view entryName, const sealed::Password* password) {
    RebuildJob job;
    job.portionFolder = folder;
    const FirstPortionLocation first = LocateFirstPortion(folder, entryName);
    job.selfRebuilding = first.selfRebuilding;
    job.firstPortionPath = first.path;
    if (!job.portion.Open(job.firstPortionPath, File::Mode::Read)) {
        ctx.host.NoteFailureCause(job.firstPortionPath, job.portion.Error());
        // A name with nothing under it is missing, not a question of rights.
        ShowMessage(ctx, job.portion.Error() == ENOENT ? EngineMessage::FirstPortionMissing
                                                       : EngineMessage::FirstPortionUnreadable);
        return std::nullopt;
    }
    // Later portions are named after the first as it is spelled on disk.
    job.baseName = PortionBaseName(job.firstPortionPath.filename().string());
    job.firstPortionSize = job.portion.Size();

    if (SealedHeaderOffset(job.portion, job.selfRebuilding, ctx.stubFolder)) {
        if (!OpenSealedJob(ctx, job, password)) {
            return std::nullopt;
        }
        return job;
    }
    std::int64_t offset = 0;
    switch (ReadFirstPortionHeader(job.portion, job.selfRebuilding, ctx.stubFolder, job.header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
            ShowMessage(ctx, EngineMessage::DamagedSelfRebuilder);
            return std::nullopt;
        case FirstHeaderStatus::NotSplitFile:
            ShowMessage(ctx, EngineMessage::NotSplitFile);
            return std::nullopt;
        case FirstHeaderStatus::SeekFailed:
        case FirstHeaderStatus::Damaged:
            // A size field that is no number is as damaged as a header cut short.
            ShowMessage(ctx, EngineMessage::HeaderDamaged);
            return std::nullopt;
    }
    job.firstDataOffset = offset + job.header.headerLength;
    if (SizeBeyondPortions(ctx, job)) {
        ShowMessage(ctx, EngineMessage::HeaderSizeBeyond);
        return std::nullopt;
    }
    return job;
}

}  // namespace zarnik
