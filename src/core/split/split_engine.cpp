// SPDX-License-Identifier: MIT
#include "core/split/split_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "core/engine/engine_messages.h"
#include "core/format/format.h"
#include "core/format/numbers.h"
#include "core/format/stub_provision.h"
#include "core/sealed/sealed_split.h"
#include "core/sealed/split_sealing.h"
#include "core/split/compressed_split.h"
#include "core/split/split_io.h"
#include "core/split/split_job.h"
#include "core/split/split_writer.h"

namespace zarnik {
namespace {

// Both bars count parts of a hundred: the portions' bytes, then the companion's files.
void ShowProgressStart(SplitJob& job) {
    EngineContext& ctx = job.ctx;
    ctx.BeginWork(job.request.compressed ? WorkPhase::Compressing : WorkPhase::Splitting,
                  job.request.progressBars);
    if (job.request.progressBars) {
        ctx.host.Pump();
    }
}

// Checks first, then asks about older files, then makes the first portion with its stub and
// header, and last hands over to one of three writers. The writers return nothing: their result is
// read from job.outcome.
SplitOutcome RunSplit(SplitJob& job) {
    const SplitRequest& request = job.request;
    EngineContext& ctx = job.ctx;
    Host& host = ctx.host;

    // A cancel left over from earlier work would otherwise stop this split at its first check of
    // the flag.
    host.ClearCancel();
    job.destination = request.destination;
    job.removable = ctx.drives.Type(job.destination) == DriveType::Removable;
    job.device = ctx.drives.Device(job.destination);
    job.portionSize = request.portionSize;
    // The special value is replaced by the measured free space, so freeSpaceMode is what later
    // steps must test.
    if (job.portionSize == kFreeSpacePortion) {
        job.freeSpaceMode = true;
        job.portionSize = ctx.drives.FreeSpace(job.destination);
    }
    job.portionNumber = 1;

    if (!job.source.Open(request.source, File::Mode::Read)) {
        host.NoteFailureCause(request.source, job.source.Error());
        return SplitOutcome::CannotRead;
    }
    job.originalSize = job.source.Size();
    if (job.originalSize < 0) {
        return SplitOutcome::CannotRead;
    }
    // A source of exactly the portion size passes: the header takes part of the first portion, so
    // the data still needs a second one. In free-space mode this also refuses a source smaller
    // than the free space.
    if (job.originalSize < job.portionSize) {
        return SplitOutcome::SourceTooSmall;
    }
    // The data is read from request.source, while the base name and the stored path come from
    // NamedSource().
    job.base = SplitBaseName(request.NamedSource());

    // A first portion without room for a single data byte is refused before anything exists.
    job.storedPath = StorablePath(request.NamedSource().string());
    // Sealing has to begin before the header is measured, because a sealed set's header is what
    // job.sealing gives as its first bytes.
    if (request.password != nullptr && !BeginSealing(job)) {
        return SplitOutcome::Stopped;
    }
    const std::string& storedPath = job.storedPath;
    const std::int64_t headerLength =
        job.sealing ? static_cast<std::int64_t>(job.sealing->FirstBytes().size())
                    : static_cast<std::int64_t>(
                          MakeSplitHeader(storedPath, job.originalSize, request.compressed).size());
    const std::int64_t stubBytes = ExpectedStubBytes(request, ctx);
    // With a 700-byte stub and a 300-byte header, a portion of 1000 leaves 0 and is refused; one
    // of 1001 leaves a single data byte and passes.
    if (job.portionSize - stubBytes - headerLength <= 0) {
        if (job.freeSpaceMode && job.portionSize >= 0) {
            // The portion size is the free space: the disk is full, whatever the size limit.
            ShowMessage(ctx, EngineMessage::DiskFull);
            return SplitOutcome::Stopped;
        }
        ShowMessage(ctx, EngineMessage::PortionNoDataRoom,
                    std::to_string(SmallestWorkingPortion(headerLength, stubBytes)) + " ");
        return SplitOutcome::Stopped;
    }

    // Everything this split writes is one unit: the older files under its names are found
    // before the first byte is written and settled with one question, about the first of them.
    struct stat sourceInfo {};
    ::fstat(job.source.Descriptor(), &sourceInfo);
    // Taken from the open descriptor, so it describes the file being read even if another has
    // since taken its path.
    job.sourceInfo = sourceInfo;
    // A sealed set's companion reads the finished portions back: its chunks are sealed on
    // several cores, not replayed (the command refuses one across removable disks).
    job.spanning = job.companion != nullptr && (job.freeSpaceMode || job.removable) && !job.sealing;
    job.outputs.TakeModes(sourceInfo.st_mode);
    // The first portion's suffix depends on whether a stub is expected. A stub whose data file
    // cannot be measured counts as 0 bytes, and the survey then uses the suffix of a set without
    // one.
    job.outputs.Survey(job.destination, job.base, PortionSuffix(1, stubBytes > 0));
    if (!job.outputs.Older().empty()) {
        const FileExistsAnswer answer =
            host.AskFileExists(job.outputs.Older().front().path.string(), FileExistsMode::Split);
        // Rename ends the split just as Cancel does.
        if (answer == FileExistsAnswer::Cancel || answer == FileExistsAnswer::Rename) {
            return SplitOutcome::Cancelled;
        }
        // Later disks of a removable drive are asked about one by one, unless this was All.
        if (answer == FileExistsAnswer::All) {
            job.askOnClash = false;
        }
        job.outputs.AgreeToReplaceOlder();
    }
    if (!MakeRoom(job)) {
        return SplitOutcome::Cancelled;
    }
    // The digests must exist before the stub and the header are written, or the first portion's
    // hash would miss its opening bytes.
    if (request.checksumFile) {
        job.digests = std::make_unique<SplitDigests>(request.ioChunk);
    }
    if (request.selfRebuilding) {
        ShowProgressStart(job);
        const StubResult stub = ProvideStub(PortionName(job.destination, job.base, 1, true), true,
                                            request.compressed, ctx, request.stubSystem, job.digests.get(),
                                            job.outputs, job.portion, request.password != nullptr);
        switch (stub.kind) {
            case StubResult::Kind::Copied:
                // The stub already sits in the open first portion, so the creation below is
                // skipped and the header follows at the current position. A 700-byte stub and a
                // 300-byte header bring firstPortionBytes to 1000.
                job.selfRebuildingFirst = true;
                job.firstPortionBytes = stub.bytes;
                job.headerOffset = job.portion.Position();
                break;
            case StubResult::Kind::None:
                break;  // error 15 shown: the set starts with base + "1"
            case StubResult::Kind::WriteFailed:
            case StubResult::Kind::NameTaken:
                RemoveCreatedPortions(job);
                return SplitOutcome::Stopped;
            // Failed shares the outcome of Aborted, so the caller sees both as a cancel.
            case StubResult::Kind::Aborted:
            case StubResult::Kind::Failed:
                RemoveCreatedPortions(job);
                return SplitOutcome::Cancelled;
        }
    }
    if (!job.selfRebuildingFirst) {
        const std::filesystem::path first = job.PortionPath();
        switch (job.outputs.Create(first, SplitOutputs::Kind::Portion, job.portion)) {
            case SplitOutputs::Status::Created:
                break;
            // A taken name is shown here; a failed creation shows nothing here and is told by its
            // outcome alone.
            case SplitOutputs::Status::Taken:
                ShowNameTaken(ctx, first);
                return SplitOutcome::Stopped;
            case SplitOutputs::Status::Failed:
                return SplitOutcome::CannotCreate;
        }
        // A self-rebuilding split began its progress before the stub and must not begin it twice.
        if (!request.selfRebuilding) {
            ShowProgressStart(job);
        }
    }

    const std::string header = job.sealing
                                   ? job.sealing->FirstBytes()
                                   : MakeSplitHeader(storedPath, job.originalSize, request.compressed);
    if (!job.portion.Write(header.data(), header.size())) {
        RemoveCreatedPortions(job);
        ShowMessage(ctx, EngineMessage::PortionNotWritten);
        return SplitOutcome::Stopped;
    }
    // The hash depends on byte order, so the header goes in before the writer adds any data.
    if (job.digests) {
        job.digests->AddPortionBytes(header.data(), header.size());
    }
    job.firstPortionBytes += static_cast<std::int64_t>(header.size());

    SplitWriter writer(job);
    // Sealing is tested first, so a split that is both sealed and compressed goes to SealedSplit.
    if (job.sealing) {
        SealedSplit(writer).Write();
    } else if (request.compressed) {
        CompressedSplit(writer).Write();
    } else {
        writer.WritePlain();
    }
    return job.outcome;
}

}  // namespace

// Estimates the stub before it is made: the data file's size plus a reserve, so a file of 20000
// bytes counts as 20512.
std::int64_t ExpectedStubBytes(const SplitRequest& request, const EngineContext& ctx) {
    constexpr std::int64_t kStubReserve = 512;
    if (!request.selfRebuilding) {
        return 0;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(
        StubDataPath(ctx, request.compressed, request.stubSystem, request.password != nullptr), ec);
    // On an error file_size gives the largest unsigned value, which would come out as 511 here, so
    // ec decides first.
    return ec ? 0 : static_cast<std::int64_t>(size) + kStubReserve;
}

std::int64_t SmallestWorkingPortion(std::int64_t headerLength, std::int64_t stubBytes) {
    // The added 1 is the first data byte, matching the room check in RunSplit.
    return std::max(kSmallestPortion, headerLength + stubBytes + 1);
}

// Both report and companion may be null. The job lives only for this call.
SplitOutcome SplitFile(const SplitRequest& request, EngineContext& ctx, SplitReport* report,
                       SetCompanion* companion) {
    SplitJob job(request, ctx);
    job.companion = companion;
    SplitOutcome outcome;
    try {
        outcome = RunSplit(job);
    } catch (...) {
        // Whatever stops the split leaves none of its files.
        RemoveCreatedPortions(job);
        throw;
    }
    // Filled in for unsuccessful outcomes too, so completed has to be read with the rest; after an
    // exception the report stays untouched.
    if (report != nullptr) {
        report->completed = job.completed;
        report->portionNumber = job.portionNumber;
        report->lastFolder = job.destination;
        report->checksums = std::move(job.checksums);
    }
    return outcome;
}

}  // namespace zarnik
