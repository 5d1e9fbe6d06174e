/*
 * Runs one split from checks to report: SplitFile wraps the request in a SplitJob, RunSplit works
 * on it, and the results are copied from the job into the optional report. The job is the shared
 * state, filled step by step: destination and portion size, then source, names, first portion,
 * optional stub and header. The order matters, because size checks come before any file is created
 * and the header can only go behind a finished stub. After the header, a SplitWriter takes over
 * the same job and produces the rest.
 */
#include "core/split_engine.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/format.h"
#include "core/numbers.h"
#include "core/split_io.h"
#include "core/split_job.h"
#include "core/split_writer.h"
#include "core/stub_provision.h"

namespace zarnik {
namespace {

constexpr std::int64_t kStubReserve = 512;

// Looks at the entry itself without following links, so a dangling symbolic link also counts as a
// name already taken.
bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The bytes the stub would take from the first portion: its size plus 512, or 0 when the
// split makes no stub (the data file is missing, which provisioning will report).
std::int64_t ExpectedStubBytes(const SplitRequest& request, const EngineContext& ctx) {
    if (!request.selfRebuilding) {
        return 0;
    }
    std::error_code ec;
    const auto size =
        std::filesystem::file_size(StubDataPath(ctx, request.compressed, request.stubSystem), ec);
    return ec ? 0 : static_cast<std::int64_t>(size) + kStubReserve;
}

void ShowProgressStart(SplitJob& job) {
    Host& host = job.ctx.host;
    EngineContext& ctx = job.ctx;
    if (!job.request.progressBars) {
        host.SetStatusPanel(1, "1 " + ctx.Tr("PortionText"));
        host.SetStatusPanel(0, ctx.Tr("InProgress"));
    }
    host.SetBarRange(Bar::First, 100);
    host.SetBarRange(Bar::Second, 100);
    host.SetBarPosition(Bar::First, 0);
    host.SetBarPosition(Bar::Second, 0);
    if (job.request.progressBars) {
        host.SetBarLabels(ctx.Tr("Read"), ctx.Tr("Written"));
        host.SetProgressHeading(ctx.Tr(job.request.compressed ? "Compressing" : "Splitting"));
        host.SetPortionLine(ctx.Tr("PortionsProcessed") + "1");
        host.ShowProgress();
        host.Pump();
    }
}

// kSplitDone is also returned after failures whose message was already shown here, so it does not
// mean success; job.completed tells that. Other codes are returned without a message from this
// function.
int RunSplit(SplitJob& job) {
    const SplitRequest& request = job.request;
    EngineContext& ctx = job.ctx;
    Host& host = ctx.host;

    host.ClearCancel();
    job.destination = request.destination;
    job.removable = ctx.drives.Type(job.destination) == DriveType::Removable;
    job.device = ctx.drives.Device(job.destination);
    job.portionSize = request.portionSize;
    // From here on portionSize is a real byte count; freeSpaceMode remembers that it was measured
    // rather than chosen.
    if (job.portionSize == kFreeSpacePortion) {
        job.freeSpaceMode = true;
        job.portionSize = ctx.drives.FreeSpace(job.destination);
    }
    job.portionNumber = 1;

    if (!job.source.Open(request.source, File::Mode::Read)) {
        host.NoteFailureCause(request.source, job.source.Error());
        return kSplitCannotRead;
    }
    job.originalSize = job.source.Size();
    if (job.originalSize < 0) {
        return kSplitCannotRead;
    }
    // A source exactly as long as the portion passes: with a portion of 60000 and a header of 100,
    // only 59900 plain bytes fit in the first, so a second is still needed.
    if (job.originalSize < job.portionSize) {
        return kSplitSourceTooSmall;
    }
    job.base = request.source.filename().string() + ".";

    // A first portion without room for a single data byte is refused before anything exists.
    job.storedPath = StorablePath(request.source.string());
    const std::string& storedPath = job.storedPath;
    // Built only to be measured; the header written later comes from the same arguments and so has
    // the same length.
    const std::int64_t headerLength =
        static_cast<std::int64_t>(MakeSplitHeader(storedPath, job.originalSize, request.compressed).size());
    const std::int64_t stubBytes = ExpectedStubBytes(request, ctx);
    // For example, a portion of 60000 with 59950 stub bytes and a 100-byte header leaves -50, so
    // it is refused.
    if (job.portionSize - stubBytes - headerLength <= 0) {
        if (job.freeSpaceMode && job.portionSize >= 0) {
            // The portion size is the free space: the disk is full, whatever the size limit.
            host.MessageDialog(ctx.Tr("DiskFull"), DialogKind::Information, Buttons::Ok, 42);
            return kSplitDone;
        }
        host.MessageBox(ctx.Tr("BitTooSmall") +
                            std::to_string(SmallestWorkingPortion(headerLength, stubBytes)) + " " +
                            ctx.Tr("BytesText"),
                        ctx.Tr("ErrorText"), Buttons::Ok, BoxIcon::None);
        return kSplitDone;
    }

    const std::filesystem::path first = job.PortionPath();
    if (Exists(first)) {
        const FileExistsAnswer answer = host.AskFileExists(first.string(), FileExistsMode::Split);
        // Rename ends the split just as Cancel does; no other name is tried.
        if (answer == FileExistsAnswer::Cancel || answer == FileExistsAnswer::Rename) {
            return kSplitCancelled;
        }
        if (answer == FileExistsAnswer::All) {
            job.askOnClash = false;
        }
    }
    if (!MakeRoom(job)) {
        host.MessageBox(ctx.Tr("Cancelled"), kAppTitle, Buttons::Ok, BoxIcon::None);
        return kSplitDone;
    }
    if (!CreatePortionFile(first, job.portion)) {
        return kSplitCannotCreate;
    }
    RecordCreatedPortion(job, first);
    ShowProgressStart(job);
    host.SetMainWindowBusy(true);

    // Must exist before ProvideStub, which receives the pointer; it stays null when no checksum
    // file was asked for.
    if (request.checksumFile) {
        job.digests = std::make_unique<SplitDigests>(request.ioChunk);
    }
    const std::filesystem::path exePath = PortionName(job.destination, job.base, 1, true);
    const StubResult stub = ProvideStub(exePath, request.selfRebuilding, request.compressed, ctx,
                                        request.stubSystem, job.digests.get());
    std::error_code ec;
    if (stub.kind != StubResult::Kind::None) {
        // The header follows the stub in base + "exe"; base + "1" is not part of this set.
        job.portion.Close();
        std::filesystem::remove(first, ec);
        if (stub.kind != StubResult::Kind::Copied) {
            return stub.kind == StubResult::Kind::WriteFailed ? kSplitDone : kSplitCancelled;
        }
        // The recorded file has just been removed, so the record starts afresh with the exe.
        job.created.clear();
        job.selfRebuildingFirst = true;
        // Moving to the end keeps the stub intact, and the position reached there becomes the
        // header's offset.
        if (!job.portion.Open(exePath, File::Mode::ReadWrite) || !job.portion.SeekEnd()) {
            std::filesystem::remove(exePath, ec);
            return kSplitCancelled;
        }
        RecordCreatedPortion(job, exePath);
        job.firstPortionBytes = stub.bytes;
        job.headerOffset = job.portion.Position();
    }

    const std::string header = MakeSplitHeader(storedPath, job.originalSize, request.compressed);
    if (!job.portion.Write(header.data(), header.size())) {
        host.MessageDialog(ctx.Tr("UnableWrite"), DialogKind::Information, Buttons::Ok, 42);
        job.portion.Close();
        std::filesystem::remove(job.PortionPath(), ec);
        return kSplitDone;
    }
    if (job.digests) {
        job.digests->AddPortionBytes(header.data(), header.size());
    }
    // Now counts stub plus header, the part of the first portion no longer available for data.
    job.firstPortionBytes += static_cast<std::int64_t>(header.size());

    SplitWriter writer(job);
    if (request.compressed) {
        writer.WriteCompressed();
    } else {
        writer.WritePlain();
    }
    return kSplitDone;
}

}  // namespace

// With a 100-byte header, no stub gives 60000, while 70000 stub bytes give 70101: one byte more
// than the overhead, so at least one data byte fits.
std::int64_t SmallestWorkingPortion(std::int64_t headerLength, std::int64_t stubBytes) {
    return std::max(kSmallestPortion, headerLength + stubBytes + 1);
}

int SplitFile(const SplitRequest& request, EngineContext& ctx, SplitReport* report) {
    SplitJob job(request, ctx);
    const int outcome = RunSplit(job);
    if (report != nullptr) {
        report->completed = job.completed;
        report->portionNumber = job.portionNumber;
        report->lastFolder = job.destination;
        // The digests are finished only for a completed split; otherwise the report's checksums
        // stay as the caller passed them.
        if (job.completed && job.digests) {
            report->checksums = job.digests->Finish(SafeOutputName(job.storedPath, job.base));
        }
    }
    return outcome;
}

}  // namespace zarnik
