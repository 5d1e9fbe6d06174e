/*
 * Opens the first portion of a split set and reads its header, filling the RebuildJob that a
 * RebuildTransfer then works from. Each failure is shown to the user here, so a caller that gets
 * nullopt has no message left to show.
 */
#include <string>

#include "core/rebuild_engine.h"

namespace zarnik {
namespace {

void ShowInfo(EngineContext& ctx, std::string_view key, int topic) {
    ctx.host.MessageDialog(ctx.Tr(key), DialogKind::Information, Buttons::Ok, topic);
}

}  // namespace

// On success the job carries the first portion still open, and RebuildTransfer reads on from it
// without opening it again.
std::optional<RebuildJob> OpenSplitFile(EngineContext& ctx, const std::filesystem::path& folder,
                                        std::string_view entryName) {
    RebuildJob job;
    job.portionFolder = folder;
    const FirstPortionLocation first = LocateFirstPortion(folder, entryName);
    job.selfRebuilding = first.selfRebuilding;
    job.firstPortionPath = first.path;
    if (!job.portion.Open(job.firstPortionPath, File::Mode::Read)) {
        ctx.host.NoteFailureCause(job.firstPortionPath, job.portion.Error());
        ShowInfo(ctx, "UnableOpenRead", 43);
        return std::nullopt;
    }
    // Later portions are named after the first as it is spelled on disk.
    job.baseName = PortionBaseName(job.firstPortionPath.filename().string());
    job.firstPortionSize = job.portion.Size();

    std::int64_t offset = 0;
    // There is no default: a status without its own return would drop out of the switch and count
    // as success.
    switch (ReadFirstPortionHeader(job.portion, job.selfRebuilding, ctx.stubFolder, job.header, offset)) {
        case FirstHeaderStatus::Ok:
            break;
        case FirstHeaderStatus::NoStubHeader:
            ctx.host.MessageDialog(ctx.Tr("ErrorInEXEFile"), DialogKind::Error, Buttons::Ok, 260);
            return std::nullopt;
        case FirstHeaderStatus::NotSplitFile:
            ShowInfo(ctx, "NotZarnikFile", 99);
            return std::nullopt;
        case FirstHeaderStatus::SeekFailed:
        case FirstHeaderStatus::Damaged:
            // A size field that is no number is as damaged as a header cut short.
            ShowInfo(ctx, "UnexpEOF", 40);
            return std::nullopt;
    }
    // With an offset of 1000 and a header of 60 bytes, the data starts at 1060.
    job.firstDataOffset = offset + job.header.headerLength;
    return job;
}

}  // namespace zarnik
