// SPDX-License-Identifier: MIT
#include "core/split/split_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "core/engine/engine_messages.h"
#include "core/format/format.h"
#include "core/io/erase_guard.h"
#include "core/sealed/split_sealing.h"
#include "core/split/plain_parallel_split.h"

namespace zarnik {
namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

bool MakeRoom(SplitJob& job) {
    return MakeRoom(job, job.portionSize);
}

bool MakeRoom(SplitJob& job, std::int64_t size) {
    EngineContext& ctx = job.ctx;
    while (ctx.drives.FreeSpace(job.destination) < size) {
        // Erase Disk is offered on removable drives only: wiping a fixed disk because a
        // portion did not fit would be data loss. Where it is not offered, the text does not
        // speak of it.
        const bool offered = job.removable && !job.eraseRefused;
        const EraseAnswer first = ctx.host.AskEraseDisk(
            ctx.Tr(offered ? "InsufficientSpace" : "InsufficientSpaceNoErase"), true, offered);
        if (first == EraseAnswer::Continue) {
            return true;
        }
        if (first == EraseAnswer::Cancel || !offered) {
            return false;
        }
        if (ctx.host.AskEraseDisk(ctx.Tr("WarningErase"), false, true) != EraseAnswer::Erase) {
            continue;
        }
        std::vector<std::filesystem::path> keep = SystemFolders();
        keep.push_back(ctx.stubFolder);
        keep.push_back(job.request.source);
        if (!MayErase(ctx.drives, job.destination, job.device, keep)) {
            job.eraseRefused = true;
            ShowMessage(ctx, EngineMessage::EraseRefused);
            continue;
        }
        ctx.drives.Erase(job.destination);
    }
    return true;
}

bool SettleLaterDiskClash(SplitJob& job, const std::filesystem::path& path) {
    // Each portion goes on another disk, which the check of the whole set before the first
    // byte could not see: a clash there is asked about as it comes, unless the answer was All.
    if (!job.removable || !Exists(path) || job.outputs.AgreedAt(path)) {
        return true;
    }
    if (job.askOnClash) {
        const FileExistsAnswer answer = job.ctx.host.AskFileExists(path.string(), FileExistsMode::Split);
        if (answer == FileExistsAnswer::Cancel || answer == FileExistsAnswer::Rename) {
            return false;
        }
        if (answer == FileExistsAnswer::All) {
            job.askOnClash = false;
        }
    }
    job.outputs.AgreeToReplace(path);
    return true;
}

void RemoveCreatedPortions(SplitJob& job) {
    job.portion.Close();
    job.outputs.RemoveCreated();
}

SplitWriter::SplitWriter(SplitJob& job) : m_job(job), m_copier(job.request.ioChunk), m_feed(job) {}

void SplitWriter::Progress(std::int64_t bar1, std::int64_t bar2, std::int64_t counter) {
    // The companion's files come after the portions on the same bar.
    const int share = m_job.companion != nullptr ? std::clamp(m_job.companion->ProgressShare(), 0, 99) : 0;
    WorkProgress& work = m_job.ctx.work;
    work.done = bar1 * (100 - share) / 100;
    work.portionDone = bar2;
    work.bytes = counter;
    m_job.ctx.Report();
}

void SplitWriter::FailToWrite() {
    Fail(EngineMessage::PortionNotWritten);
}

void SplitWriter::Fail(EngineMessage id) {
    // A split that stops leaves none of its files: a first portion would list as a set that
    // cannot be rebuilt. Portions already on other disks are out of reach and stay.
    RemoveCreatedPortions(m_job);
    m_job.outcome = SplitOutcome::Stopped;
    ShowMessage(m_job.ctx, id);
}

void SplitWriter::Cancel() {
    RemoveCreatedPortions(m_job);
    m_job.outcome = SplitOutcome::Cancelled;
}

void SplitWriter::CancelPortion() {
    Cancel();
}

void SplitWriter::StopAtPrompt() {
    // Error 06 or a taken name has been shown for a portion not created; the companion says
    // itself why it could not take one more.
    if (m_job.stop == SplitJob::Stop::CancelledAtPrompt) {
        Cancel();
    } else if (m_job.stop == SplitJob::Stop::CompanionRefused) {
        RemoveCreatedPortions(m_job);
        m_job.outcome = SplitOutcome::CompanionFailed;
    } else {
        RemoveCreatedPortions(m_job);
    }
}

void SplitWriter::WritePlain() {
    m_feed.FollowPortions();
    m_feed.BeginSpan();
    const int workers = PlainParallelSplit::Workers(m_job);
    if (workers <= 1 || !PlainParallelSplit(*this).Write(workers)) {
        ::posix_fadvise(m_job.source.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
        Cut(m_job.source, m_job.originalSize, CutWriter::Plain);
    }
    m_job.source.Close();
}

void SplitWriter::Cut(File& data, std::int64_t total, CutWriter writer) {
    std::int64_t cursor = 0;
    std::int64_t room = m_job.portionSize - m_job.firstPortionBytes;
    for (;;) {
        const CutDecision cut = DecideCut(total - cursor, room, writer);
        m_feed.SpanRange(cursor, cut.last ? total - cursor : cut.take);
        if (!CopyData(data, total, cursor, cut.last ? total - cursor : cut.take)) {
            return;
        }
        if (cut.last) {
            if (m_job.ctx.host.CancelRequested()) {
                CancelPortion();
            } else {
                FinishSplit();
            }
            return;
        }
        switch (CloseAndStartNextPortion(room)) {
            case NextPortion::Started:
                break;
            case NextPortion::CloseFailed:
                FailToWrite();
                return;
            case NextPortion::Refused:
                StopAtPrompt();
                return;
        }
    }
}

SplitWriter::NextPortion SplitWriter::CloseAndStartNextPortion(std::int64_t& room) {
    if (!m_job.portion.Close()) {
        return NextPortion::CloseFailed;
    }
    EndPortionDigest();
    m_job.firstPortionBytes = 0;
    if (!StartNextPortion()) {
        return NextPortion::Refused;
    }
    // In free-space mode the room is what the disk has once the empty file exists. A disk
    // with no room at all (the user chose Continue) gets the portion size instead, as in
    // the fixed-size mode, so that the write fails there rather than empty portions follow
    // one another without end.
    room = m_job.portionSize;
    if (m_job.freeSpaceMode) {
        const std::int64_t free = m_job.ctx.drives.FreeSpace(m_job.destination);
        room = free > 0 ? free : m_job.portionSize;
    }
    return NextPortion::Started;
}

bool SplitWriter::CopyData(File& data, std::int64_t total, std::int64_t& cursor, std::int64_t count) {
    Host& host = m_job.ctx.host;
    const std::int64_t chunk = static_cast<std::int64_t>(m_job.request.ioChunk);
    while (count > 0) {
        if (host.CancelRequested()) {
            CancelPortion();
            return false;
        }
        const std::int64_t n = std::min(count, chunk);
        const CopyStatus status = m_job.digests ? CopyHashed(data, cursor, m_job.portion, n)
                                                : m_copier.Copy(data, cursor, m_job.portion, n);
        if (status == CopyStatus::ReadFailed) {
            Fail(EngineMessage::SourceEndedEarly);
            return false;
        }
        if (status == CopyStatus::WriteFailed) {
            FailToWrite();
            return false;
        }
        if (!m_feed.TellWritten(static_cast<std::size_t>(m_job.portionNumber - 1), cursor, n)) {
            Fail(EngineMessage::SourceEndedEarly);
            return false;
        }
        cursor += n;
        count -= n;
        Progress(RoundedPercent(cursor, total), RoundedPercent(cursor, total), cursor);
        host.Pump();
    }
    return true;
}

CopyStatus SplitWriter::CopyHashed(File& in, std::int64_t offset, File& out, std::int64_t count) {
    SplitDigests& digests = *m_job.digests;
    while (count > 0) {
        unsigned char* buffer = digests.TakeBuffer();
        const std::size_t want = count < static_cast<std::int64_t>(digests.BufferSize())
                                     ? static_cast<std::size_t>(count)
                                     : digests.BufferSize();
        ssize_t n;
        do {
            n = ::pread(in.Descriptor(), buffer, want, offset);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            digests.AddSourceBuffer(buffer, 0);
            return CopyStatus::ReadFailed;
        }
        const std::size_t size = static_cast<std::size_t>(n);
        // The source's hash runs on the second thread while this one hashes the portion's
        // copy of the same bytes and writes them.
        digests.AddSourceBuffer(buffer, size);
        digests.AddPortionBytes(buffer, size);
        if (!out.Write(buffer, size)) {
            return CopyStatus::WriteFailed;
        }
        offset += n;
        count -= n;
    }
    return CopyStatus::Ok;
}

void SplitWriter::EndPortionDigest() {
    if (m_job.digests) {
        m_job.digests->EndPortion(m_job.PortionPath().filename().string());
    }
}

bool SplitWriter::StartNextPortion() {
    EngineContext& ctx = m_job.ctx;
    ++m_job.portionNumber;
    if (m_job.companion != nullptr && !m_job.freeSpaceMode && !m_job.companion->Admits(m_job.portionNumber)) {
        m_job.stop = SplitJob::Stop::CompanionRefused;
        return false;
    }
    if (m_job.removable) {
        // Once the person is asked for the next disk, the files on the last one are out of
        // reach, whatever the answer: the disk may already be out of the drive.
        m_job.outputs.NextDisk();
        if (ShowMessage(ctx, EngineMessage::NextDisk) != Answer::Ok) {
            m_job.stop = SplitJob::Stop::CancelledAtPrompt;
            return false;
        }
    }
    const std::filesystem::path path = m_job.PortionPath();
    if (!SettleLaterDiskClash(m_job, path) || !MakeRoom(m_job)) {
        m_job.stop = SplitJob::Stop::CancelledAtPrompt;
        return false;
    }
    switch (m_job.outputs.Create(path, SplitOutputs::Kind::Portion, m_job.portion)) {
        case SplitOutputs::Status::Created:
            break;
        case SplitOutputs::Status::Taken:
            ShowNameTaken(ctx, path);
            m_job.stop = SplitJob::Stop::PortionNotCreated;
            return false;
        case SplitOutputs::Status::Failed:
            ShowMessage(ctx, EngineMessage::NextPortionNotCreated);
            m_job.stop = SplitJob::Stop::PortionNotCreated;
            return false;
    }
    ctx.work.portion = m_job.portionNumber;
    ctx.Report();
    m_feed.BeginSpan();
    return true;
}

void SplitWriter::FinishSplit() {
    Host& host = m_job.ctx.host;
    const bool written = m_job.portion.Write(kEndMarker.data(), kEndMarker.size());
    if (written && m_job.digests) {
        m_job.digests->AddPortionBytes(kEndMarker.data(), kEndMarker.size());
    }
    if (!m_job.portion.Close() || !written) {
        FailToWrite();
        WorkProgress& work = m_job.ctx.work;
        work.total = work.portionTotal = 100;
        work.done = work.portionDone = 0;
        work.portion = 0;
        m_job.ctx.Report();
        return;
    }
    if (!HeaderReadsBack()) {
        Fail(EngineMessage::HeaderUnreadable);
        return;
    }
    EndPortionDigest();
    if (m_job.digests && !WriteChecksums()) {
        return;
    }
    if (m_job.companion != nullptr && !WriteCompanion()) {
        return;
    }
    // Only now is the set whole: the older set's files that this split did not replace go,
    // and then success is announced.
    m_job.outputs.RemoveOlderLeft();
    m_job.completed = true;
    // The recovery files' progress counted in units of its own: the bars end full, in percent.
    WorkProgress& work = m_job.ctx.work;
    work.total = work.portionTotal = work.done = work.portionDone = 100;
    m_job.ctx.Report();
    host.FinishWork();
    m_job.outcome = SplitOutcome::Completed;
    std::string note = m_job.companion != nullptr ? m_job.companion->SuccessNote() : std::string();
    if (!note.empty()) {
        // The note is a sentence of its own after the notice.
        note = (m_job.ctx.Tr("SplitOK").ends_with('.') ? "  " : ".  ") + note;
    }
    ShowMessage(m_job.ctx, EngineMessage::SplitDone, note);
    host.EndWork();
}

bool SplitWriter::WriteChecksums() {
    const std::filesystem::path path = m_job.destination / ChecksumFileName(m_job.base);
    if (!SettleLaterDiskClash(m_job, path)) {
        Cancel();
        return false;
    }
    m_job.checksums = m_job.digests->Finish(SafeOutputName(m_job.storedPath, m_job.base));
    if (m_job.sealing) {
        // A digest of the plain data would let anyone confirm a guess of it: a sealed set's
        // checksum file covers its portions only.
        m_job.checksums.original.reset();
    }
    const std::string text = FormatChecksumFile(m_job.checksums);
    UnnamedFile file;
    SplitOutputs::Status status = SplitOutputs::Status::Failed;
    if (file.Create(path) && file.file().Write(text.data(), text.size())) {
        status = m_job.outputs.Place(file);
    }
    if (status == SplitOutputs::Status::Created) {
        return true;
    }
    RemoveCreatedPortions(m_job);
    if (status == SplitOutputs::Status::Taken) {
        ShowNameTaken(m_job.ctx, path);
    } else {
        // Error 31 is the split command's to show.
        m_job.outcome = SplitOutcome::ChecksumNotWritten;
    }
    return false;
}

bool SplitWriter::WriteCompanion() {
    std::vector<std::string> names;
    for (std::int64_t n = 1; n <= m_job.portionNumber; ++n) {
        names.push_back(PortionFileName(m_job.base, n, m_job.selfRebuildingFirst));
    }
    const SetCompanion::Result result = m_job.spanning
                                            ? m_feed.WriteSpanning(names)
                                            : m_job.companion->Write(m_job.destination, names, m_job.outputs);
    switch (result) {
        case SetCompanion::Result::Written:
            return true;
        case SetCompanion::Result::Cancelled:
            CancelPortion();
            return false;
        case SetCompanion::Result::Failed:
            break;
    }
    RemoveCreatedPortions(m_job);
    m_job.outcome = SplitOutcome::CompanionFailed;
    return false;
}

// Reads the first portion's header back as a reader would (behind the stub, found by the
// stub sizes). A set whose first disk is no longer in the drive, or whose first portion the
// person moved away to make room for the next, cannot be read back here; its header bytes
// were built from the same checked path.
bool SplitWriter::HeaderReadsBack() {
    const std::filesystem::path first =
        PortionName(m_job.destination, m_job.base, 1, m_job.selfRebuildingFirst);
    if (m_job.portionNumber > 1 &&
        (m_job.removable || (m_job.freeSpaceMode && !m_job.outputs.Holds(first)))) {
        return true;
    }
    if (m_job.sealing) {
        return SealedHeaderReadsBack(m_job);
    }
    File in;
    if (!in.Open(first, File::Mode::Read)) {
        return false;
    }
    if (m_job.selfRebuildingFirst) {
        const auto offset = FindStubHeader(in, StubSizes(m_job.ctx.stubFolder));
        if (!offset || *offset != m_job.headerOffset) {
            return false;
        }
    }
    SplitHeader header;
    return in.Seek(m_job.headerOffset) && ReadSplitHeader(in, header) == HeaderStatus::Ok &&
           header.storedPath == m_job.storedPath && header.originalSize == m_job.originalSize &&
           header.compressed == m_job.request.compressed;
}

}  // namespace zarnik
