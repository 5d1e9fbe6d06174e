#include "core/split_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "core/engine_messages.h"
#include "core/erase_guard.h"
#include "core/format.h"

namespace zarnik {
namespace {

std::int64_t Percent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? (part * 100 + whole / 2) / whole : 0;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

bool MakeRoom(SplitJob& job) {
    EngineContext& ctx = job.ctx;
    while (ctx.drives.FreeSpace(job.destination) < job.portionSize) {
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
            ctx.host.MessageDialog(ctx.Tr("EraseRefused"), DialogKind::Warning, Buttons::Ok, 39);
            continue;
        }
        ctx.drives.Erase(job.destination);
    }
    return true;
}

void RecordCreatedPortion(SplitJob& job, const std::filesystem::path& path) {
    struct stat st {};
    if (::fstat(job.portion.Descriptor(), &st) == 0) {
        job.created.push_back(
            {path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    }
}

void RemoveCreatedPortions(SplitJob& job) {
    job.portion.Close();
    for (const SplitJob::Created& portion : job.created) {
        struct stat st {};
        if (::lstat(portion.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_dev) == portion.device &&
            static_cast<std::uint64_t>(st.st_ino) == portion.inode) {
            ::unlink(portion.path.c_str());
        }
    }
    job.created.clear();
}

SplitWriter::SplitWriter(SplitJob& job) : m_job(job), m_copier(job.request.ioChunk) {}

void SplitWriter::Progress(std::int64_t bar1, std::int64_t bar2, std::int64_t counter) {
    Host& host = m_job.ctx.host;
    host.SetBarPosition(Bar::First, bar1);
    host.SetBarPosition(Bar::Second, bar2);
    host.SetProgressCounter(counter);
}

void SplitWriter::ShowUnableWrite() {
    m_job.ctx.host.MessageDialog(m_job.ctx.Tr("UnableWrite"), DialogKind::Information, Buttons::Ok, 42);
}

void SplitWriter::DropPortion() {
    m_job.portion.Close();
    std::error_code ec;
    std::filesystem::remove(m_job.PortionPath(), ec);
}

void SplitWriter::CancelPortion() {
    // A cancelled split leaves none of its portions: a first portion would list as a set
    // that cannot be rebuilt. Portions already on other disks are out of reach and stay.
    RemoveCreatedPortions(m_job);
    m_job.ctx.host.MessageDialog(m_job.ctx.Tr("Cancelled"), DialogKind::Information, Buttons::Ok, 41);
}

void SplitWriter::StopAtPrompt() {
    // The portions written so far stay; error 06 has been shown for a portion not created.
    if (m_job.stop == SplitJob::Stop::CancelledAtPrompt) {
        m_job.ctx.host.MessageDialog(m_job.ctx.Tr("Cancelled"), DialogKind::Information, Buttons::Ok, 41);
    }
}

void SplitWriter::WritePlain() {
    ::posix_fadvise(m_job.source.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Cut(m_job.source, m_job.originalSize, CutWriter::Plain, Phase::Plain);
    m_job.source.Close();
}

void SplitWriter::Cut(File& data, std::int64_t total, CutWriter writer, Phase phase) {
    std::int64_t cursor = 0;
    std::int64_t room = m_job.portionSize - m_job.firstPortionBytes;
    for (;;) {
        const CutDecision cut = DecideCut(total - cursor, room, writer);
        if (!CopyData(data, total, cursor, cut.last ? total - cursor : cut.take, phase)) {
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
        if (!m_job.portion.Close()) {
            ShowUnableWrite();
            return;
        }
        EndPortionDigest();
        m_job.firstPortionBytes = 0;
        if (!StartNextPortion()) {
            StopAtPrompt();
            return;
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
    }
}

bool SplitWriter::CopyData(File& data, std::int64_t total, std::int64_t& cursor, std::int64_t count,
                           Phase phase) {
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
            DropPortion();
            host.MessageDialog(m_job.ctx.Tr("UnexpEOF"), DialogKind::Information, Buttons::Ok, 41);
            return false;
        }
        if (status == CopyStatus::WriteFailed) {
            // Disk full or removed: the user did not cancel. The portion stays as it is.
            m_job.portion.Close();
            ShowUnableWrite();
            return false;
        }
        cursor += n;
        count -= n;
        if (phase == Phase::Plain) {
            Progress(Percent(cursor, total), Percent(cursor, total), cursor);
        } else {
            Progress(50 + (total > 0 ? cursor * 50 / total : 0), Percent(cursor, total), cursor);
        }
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
    if (m_job.removable &&
        ctx.host.MessageBox(ctx.Tr("NextDisk"), kAppTitle, Buttons::OkCancel, BoxIcon::None) != Answer::Ok) {
        m_job.stop = SplitJob::Stop::CancelledAtPrompt;
        return false;
    }
    const std::filesystem::path path = m_job.PortionPath();
    if (m_job.askOnClash && Exists(path)) {
        const FileExistsAnswer answer = ctx.host.AskFileExists(path.string(), FileExistsMode::Split);
        if (answer == FileExistsAnswer::Cancel || answer == FileExistsAnswer::Rename) {
            m_job.stop = SplitJob::Stop::CancelledAtPrompt;
            return false;
        }
        if (answer == FileExistsAnswer::All) {
            m_job.askOnClash = false;
        }
    }
    if (!MakeRoom(m_job)) {
        m_job.stop = SplitJob::Stop::CancelledAtPrompt;
        return false;
    }
    if (!CreatePortionFile(path, m_job.portion)) {
        ctx.host.MessageDialog(ctx.Tr("UnableOpenWrite"), DialogKind::Information, Buttons::Ok, 40);
        m_job.stop = SplitJob::Stop::PortionNotCreated;
        return false;
    }
    RecordCreatedPortion(m_job, path);
    ctx.host.SetPortionLine(ctx.Tr("PortionsProcessed") + std::to_string(m_job.portionNumber));
    return true;
}

void SplitWriter::FinishSplit() {
    Host& host = m_job.ctx.host;
    const bool written = m_job.portion.Write(kEndMarker.data(), kEndMarker.size());
    if (written && m_job.digests) {
        m_job.digests->AddPortionBytes(kEndMarker.data(), kEndMarker.size());
    }
    if (!m_job.portion.Close() || !written) {
        ShowUnableWrite();
        DropPortion();
        host.SetBarRange(Bar::First, 100);
        host.SetBarRange(Bar::Second, 100);
        host.SetBarPosition(Bar::First, 0);
        host.SetBarPosition(Bar::Second, 0);
        host.SetStatusPanel(1, "0 " + m_job.ctx.Tr("PortionText"));
        return;
    }
    if (!HeaderReadsBack()) {
        host.MessageDialog(m_job.ctx.Tr("HeaderUnreadable"), DialogKind::Information, Buttons::Ok, 42);
        return;
    }
    EndPortionDigest();
    m_job.completed = true;
    host.StopProgressTimer();
    host.MessageBox(m_job.ctx.Tr("SplitOK"), kAppTitle, Buttons::Ok, BoxIcon::Information);
    host.HideProgress();
    host.SetMainWindowBusy(false);
    host.SetBarPosition(Bar::First, 100);
}

}  // namespace zarnik

namespace zarnik {

// Reads the first portion's header back as a reader would (behind the stub, found by the
// stub sizes). A set whose first disk is no longer in the drive cannot be read back here;
// its header bytes were built from the same checked path.
bool SplitWriter::HeaderReadsBack() {
    if (m_job.removable && m_job.portionNumber > 1) {
        return true;
    }
    const std::filesystem::path first =
        PortionName(m_job.destination, m_job.base, 1, m_job.selfRebuildingFirst);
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
