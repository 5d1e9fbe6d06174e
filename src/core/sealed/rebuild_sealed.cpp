// SPDX-License-Identifier: MIT
#include "core/sealed/rebuild_sealed.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/deflate/deflate_stream.h"
#include "core/engine/engine_messages.h"
#include "core/engine/progress.h"
#include "core/format/format.h"
#include "core/format/sha256.h"
#include "core/io/worker_pool.h"
#include "core/rebuild/compare_engine.h"

namespace zarnik {

// Finds the header of a sealed set, opens the set with its password and rebuilds the original data
// from its portions. StartsSealed and SealedHeaderOffset leave the file standing at the header,
// and OpenSealedJob takes that position as the header's start, so nothing may move the file in
// between. OpenSealedJob then fills the job's header, offsets and opened set, which RebuildSealed
// relies on. The rebuild first offers the job to RebuildSideBySide, which writes whole portions
// from several threads at places worked out beforehand. When that declines, the portions are read
// in order and their plain bytes go through one SealedOutlet.
bool StartsSealed(File& file, std::int64_t offset) {
    unsigned char byte = 0;
    const bool sealed = file.Seek(offset) && file.Read(&byte, 1) == 1 && sealed::IsSealedFirstByte(byte);
    file.Seek(offset);
    return sealed;
}

// Empty both when no stub header is found and when the byte at the offset does not begin a sealed
// header. On success the file stands at the returned offset, ready for OpenSealedJob.
std::optional<std::int64_t> SealedHeaderOffset(File& file, bool selfRebuilding,
                                               const std::filesystem::path& stubFolder) {
    std::int64_t offset = 0;
    if (selfRebuilding) {
        const std::optional<std::int64_t> stubOffset = FindStubHeader(file, StubSizes(stubFolder));
        if (!stubOffset) {
            return std::nullopt;
        }
        offset = *stubOffset;
    }
    if (!StartsSealed(file, offset)) {
        // StartsSealed left the file at the offset, which lies past the stub in a self-rebuilding
        // file; the caller gets it back at its start.
        file.Seek(0);
        return std::nullopt;
    }
    return offset;
}

// Needs job.portion open and standing at the header's first byte. The job's header, offsets and
// set are filled only after the Ok status, so a refusal shows its message and leaves those fields
// as they were.
bool OpenSealedJob(EngineContext& ctx, RebuildJob& job, const sealed::Password* password) {
    auto set = std::make_shared<sealed::OpenedSet>();
    sealed::OpenStatus status = sealed::OpenStatus::OutOfMemory;
    // Taken before the opening reads on and moves the position: every absolute offset below is
    // counted from it.
    const std::int64_t offset = job.portion.Position();
    try {
        status = sealed::OpenSealedFirstPortion(job.portion, password, *set);
    } catch (const std::bad_alloc&) {
        // An allocation that throws ends in the same status as one the opening reports itself, so
        // both show the same message.
        status = sealed::OpenStatus::OutOfMemory;
    }
    switch (status) {
        case sealed::OpenStatus::Ok:
            break;
        case sealed::OpenStatus::NotSealed:
            ShowMessage(ctx, EngineMessage::NotSplitFile);
            return false;
        case sealed::OpenStatus::NoPassword:
            ShowMessage(ctx, EngineMessage::SealedPasswordNeeded);
            return false;
        case sealed::OpenStatus::WrongPassword:
            ShowMessage(ctx, EngineMessage::SealedWrongPassword);
            return false;
        case sealed::OpenStatus::UnknownVersion:
            ShowMessage(ctx, EngineMessage::SealedNewerFormat);
            return false;
        case sealed::OpenStatus::CostBeyondBounds:
            ShowMessage(ctx, EngineMessage::SealedCostBeyond);
            return false;
        case sealed::OpenStatus::OutOfMemory:
            ShowMessage(ctx, EngineMessage::SealingNotStarted);
            return false;
        case sealed::OpenStatus::Damaged:
            ShowMessage(ctx, EngineMessage::SealedHeaderDamaged, AtPortionDetail(ctx, job.firstPortionPath));
            return false;
    }
    // A fresh header drops whatever the job held before. The rebuild takes the original size and
    // the compressed flag from here, not from the set.
    job.header = SplitHeader{};
    job.header.storedPath = set->contents.name;
    job.header.sizeText = std::to_string(set->contents.originalSize);
    job.header.originalSize = set->contents.originalSize;
    job.header.compressed = set->contents.compressed;
    job.header.headerLength = set->firstDataOffset;
    // The set counts its first data byte from the sealed header, the job from the start of the
    // file: with a header at 100000 and data 200 bytes into it, the job gets 100200 while
    // headerLength stays 200.
    job.firstDataOffset = offset + set->firstDataOffset;
    job.sealedHeaderOffset = offset;
    // Comes last, since the lines above still read through the pointer that is moved away here.
    job.sealed = std::move(set);
    return true;
}

namespace {

// The plain data on its way out: inflated when compressed, never beyond the set's size, to
// the comparison or the output, and hashed.
class SealedOutlet {
public:
    // The inflater's callback holds this object's address, so an outlet must stay where it was
    // built for as long as it is fed.
    SealedOutlet(RebuildJob& job, File& output) : m_job(job), m_output(output) {
        if (job.header.compressed) {
            m_inflate = std::make_unique<InflateStream>(
                [this](const unsigned char* data, std::size_t size) { return Emit(data, size); });
        }
        if (job.hashOutput) {
            m_digest = std::make_unique<Sha256>();
        }
    }

    // False stops the reader. The flags below tell why; when none of them is set, the inflater
    // itself refused the data.
    bool Take(const unsigned char* data, std::size_t size) {
        if (m_inflate) {
            return m_inflate->Feed(data, size) == InflateStream::Status::Ok;
        }
        return Emit(data, size);
    }

    // Both tests are needed: a deflate stream may end properly after 900 bytes of a 1000-byte
    // original, or the 1000 bytes may be out while the stream has not reached its end.
    bool Complete() const {
        return m_written == m_job.header.originalSize && (!m_inflate || m_inflate->Done());
    }
    std::int64_t Written() const { return m_written; }
    // The reader learns only that its sink returned false, so RebuildSealed reads these flags to
    // tell a finished comparison from a failed write.
    bool compared = false;
    bool writeFailed = false;
    bool tooLong = false;

    // Ends the hash, so it is asked for once, after the last byte; empty when the job wanted no
    // hash.
    std::string Digest() { return m_digest ? m_digest->Final() : std::string(); }

private:
    bool Emit(const unsigned char* data, std::size_t size) {
        // Checked before any byte leaves. With 960 of 1000 bytes written, a piece of 64 is refused
        // whole, including the 40 bytes that would still fit.
        if (m_written + static_cast<std::int64_t>(size) > m_job.header.originalSize) {
            tooLong = true;
            return false;
        }
        // A comparison takes the place of the output. With no comparison and no open output the
        // bytes are still hashed if asked and counted, so Complete can judge a run that writes
        // nothing.
        if (m_job.compareWith != nullptr) {
            if (!m_job.compareWith->Take(data, size)) {
                compared = true;
                return false;
            }
        } else if (m_output.IsOpen() && !m_output.Write(data, size)) {
            writeFailed = true;
            return false;
        }
        if (m_digest) {
            m_digest->Update(data, size);
        }
        // Counted only once the piece has been taken, so a refused or failed piece never shows up
        // as progress.
        m_written += static_cast<std::int64_t>(size);
        return true;
    }

    RebuildJob& m_job;
    File& m_output;
    std::unique_ptr<InflateStream> m_inflate;
    std::unique_ptr<Sha256> m_digest;
    std::int64_t m_written = 0;
};

// The message of a portion's fault, naming it.
EngineMessage FaultMessage(sealed::PortionFault fault) {
    switch (fault) {
        case sealed::PortionFault::Missing:
            return EngineMessage::SealedPortionMissingAt;
        case sealed::PortionFault::Unreadable:
            return EngineMessage::PortionUnreadableAt;
        case sealed::PortionFault::Foreign:
            return EngineMessage::SealedPortionForeignAt;
        case sealed::PortionFault::Misplaced:
            return EngineMessage::SealedPortionMisplacedAt;
        // Both callers test for None before asking, so it merely shares the message of a damaged
        // portion.
        case sealed::PortionFault::None:
        case sealed::PortionFault::Damaged:
            break;
    }
    return EngineMessage::SealedPortionDamagedAt;
}

// Whether the portion ends with the end marker: the set's last, if its last chunk says so too.
bool EndsWithMarker(File& file) {
    // The size is tested first, as a shorter file would give a negative seek. A failed seek or a
    // short read counts as no marker. The file's position is moved.
    const std::int64_t size = file.Size();
    char tail[kEndMarkerLength];
    return size >= kEndMarkerLength && file.Seek(size - kEndMarkerLength) &&
           file.ReadFull(tail, sizeof tail) == kEndMarkerLength &&
           std::string_view(tail, sizeof tail) == kEndMarker;
}

// The plain bytes a portion's chunks hold, from its size alone; -1 for a size no writer makes
// (the reader then names the portion).
std::int64_t PlainBytesOf(File& file, const sealed::OpenedSet& set, std::int64_t begin, bool last) {
    sealed::ChunkLayout layout;
    // The end marker follows the chunks and belongs to none of them, so it is left out before the
    // chunks are laid out.
    const std::int64_t end = file.Size() - (last ? kEndMarkerLength : 0);
    if (!sealed::LayoutOfChunks(end - begin, set.header.chunkSize, layout)) {
        return -1;
    }
    // Each chunk carries one tag. If tags were 16 bytes, three chunks filling 200048 bytes would
    // hold 200048 - 48 = 200000 plain bytes.
    return end - begin - layout.count * static_cast<std::int64_t>(sealed::kTagBytes);
}

// A stored set rebuilt into a regular file, the portions side by side: each one's plain bytes
// have their place in the output from the sizes of the portions before it, and each is opened
// and authenticated on its own. The portions are found in order up to the one that ends with
// the end marker; the first fault in portion order is the one shown. Empty when the set is not
// one for this (the rebuild then goes portion after portion).
std::optional<RebuildOutcome> RebuildSideBySide(EngineContext& ctx, RebuildJob& job, File& output,
                                                WorkerPool& pool) {
    struct stat st {};
    // Inflating, comparing and hashing all need the bytes in order, and writing at a position
    // needs a regular file. Declining here has touched neither job.portion nor the output, so the
    // caller can go on with both as they are.
    if (job.header.compressed || job.compareWith != nullptr || job.hashOutput || pool.Threads() < 2 ||
        ::fstat(output.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ctx.drives.Type(job.portionFolder) == DriveType::Removable) {
        return std::nullopt;
    }
    const sealed::OpenedSet& set = *job.sealed;
    // The listing fills everything but the result, which only the portion's own task writes. The
    // results are read after the pool has finished, so no lock is needed.
    struct Portion {
        std::filesystem::path path;
        std::int64_t begin = 0;   // of its chunks in the file
        std::int64_t offset = 0;  // of its plain bytes in the output
        std::int64_t plain = 0;
        sealed::SealedPortionReader::Result result;
    };
    std::vector<Portion> portions;
    // The fault found while the portions were listed (a missing one), after those before it.
    sealed::PortionFault listFault = sealed::PortionFault::None;
    std::filesystem::path listPath;
    std::int64_t offset = 0;
    for (std::int64_t number = 1;; ++number) {
        Portion portion;
        portion.path =
            number == 1 ? job.firstPortionPath : PortionName(job.portionFolder, job.baseName, number);
        // Only the first portion holds the full header, perhaps behind a stub; the chunks of the
        // others begin after a prefix of fixed length.
        portion.begin = number == 1 ? job.sealedHeaderOffset + set.firstDataOffset
                                    : static_cast<std::int64_t>(sealed::kPortionPrefixBytes);
        portion.offset = offset;
        File file;
        if (!file.Open(portion.path, File::Mode::Read)) {
            ctx.host.NoteFailureCause(portion.path, file.Error());
            // A portion that cannot be opened ends the list but not the job: those before it are
            // still rebuilt, because a fault in one of them comes first and is the one to show.
            listFault =
                file.Error() == ENOENT ? sealed::PortionFault::Missing : sealed::PortionFault::Unreadable;
            listPath = portion.path;
            break;
        }
        const bool last = EndsWithMarker(file);
        const std::int64_t plain = PlainBytesOf(file, set, portion.begin, last);
        portion.plain = plain;
        portions.push_back(portion);
        // A portion of a size no writer makes, or the marked one, ends the list: its reader
        // names the first, and the second is the last the set has.
        if (plain < 0 || last || offset + plain > job.header.originalSize) {
            // A portion that would pass the original size also ends the list. It is listed all the
            // same, so that its sink refuses the excess and the fault is shown against it.
            break;
        }
        // Portions of 1000, 1000 and 300 plain bytes get the offsets 0, 1000 and 2000.
        offset += plain;
    }
    job.portion.Close();
    const int fd = output.Descriptor();
    // The lowest index with a fault so far; the number of portions stands for none.
    std::atomic<std::size_t> firstFault{portions.size()};
    const auto task = [&](std::size_t i) {
        Portion& portion = portions[i];
        // Only portions after the fault are skipped. With a fault at index 5, index 2 must still
        // run, as its own fault would be the one to show.
        if (i > firstFault.load() || pool.Stopped()) {
            return;
        }
        File file;
        if (!file.Open(portion.path, File::Mode::Read)) {
            portion.result.fault = sealed::PortionFault::Unreadable;
        } else {
            // No task runner is passed: the portions themselves are already shared out among the
            // pool's threads.
            sealed::SealedPortionReader reader(set, nullptr, 4);
            // Each task keeps its own place and hands it to pwrite, so the tasks can share one
            // descriptor without sharing a file position.
            std::int64_t at = portion.offset;
            bool writeFailed = false;
            const ByteSink sink = [&](const unsigned char* data, std::size_t size) {
                if (at + static_cast<std::int64_t>(size) > job.header.originalSize) {
                    return false;
                }
                for (std::size_t done = 0; done < size;) {
                    const ssize_t n =
                        ::pwrite(fd, data + done, size - done, at + static_cast<std::int64_t>(done));
                    if (n < 0 && errno == EINTR) {
                        continue;
                    }
                    // pwrite may take fewer bytes than asked, hence the loop; a result of zero
                    // counts as a failure, or the loop might never end.
                    if (n <= 0) {
                        writeFailed = true;
                        return false;
                    }
                    done += static_cast<std::size_t>(n);
                }
                at += static_cast<std::int64_t>(size);
                return true;
            };
            // The reader numbers portions from 1, so index 0 is portion 1. The callback only ticks
            // the pool, which keeps ctx and the host out of the tasks.
            portion.result = reader.ReadPortion(file, static_cast<std::uint64_t>(i + 1),
                                                job.sealedHeaderOffset, sink, [&pool](std::int64_t) {
                                                    pool.Tick();
                                                    return !pool.Stopped();
                                                });
            // This pair of values marks a failed write. A portion that could not be opened has the
            // same fault without sinkStopped, and a sink that refused excess data has sinkStopped
            // without this fault.
            if (writeFailed) {
                portion.result.sinkStopped = true;
                portion.result.fault = sealed::PortionFault::Unreadable;
            }
        }
        if (portion.result.fault != sealed::PortionFault::None || portion.result.sinkStopped) {
            // Lowers firstFault to i unless a lower one is there. A failed exchange reloads seen,
            // so if index 3 gets in while 5 is trying, the loop ends and 3 stays.
            std::size_t seen = firstFault.load();
            while (i < seen && !firstFault.compare_exchange_weak(seen, i)) {
            }
        }
    };
    std::int64_t ticks = 0;
    const bool finished = pool.RunTicked(portions.size(), task, [&] {
        // Counts ticks here, not bytes: it shows that work goes on, while the amount done is set
        // once at the end.
        ctx.work.bytes = ++ticks;
        ctx.Report();
        ctx.host.Pump();
        return !ctx.host.CancelRequested();
    });
    // Tested before any result is looked at, since a stopped run leaves results that say nothing
    // about their portions.
    if (!finished || ctx.host.CancelRequested()) {
        output.Close();
        return RebuildOutcome::RebuildCancelled;
    }
    const auto fail = [&](EngineMessage id, const std::filesystem::path& path) {
        output.Close();
        ShowMessage(ctx, id,
                    id == EngineMessage::RebuiltNotWritten ? std::string() : AtPortionDetail(ctx, path));
        return RebuildOutcome::RebuildFailed;
    };
    // Portion order decides which fault is shown, not the order in which the tasks met them.
    // Skipped portions have an empty result, but they lie after a fault at which this loop has
    // already returned.
    for (std::size_t i = 0; i < portions.size(); ++i) {
        const sealed::SealedPortionReader::Result& result = portions[i].result;
        job.portionNumber = static_cast<std::int64_t>(i + 1);
        // Kept apart from the other faults because its message also gives the number of the
        // portion found in this place.
        if (result.fault == sealed::PortionFault::Misplaced) {
            output.Close();
            ShowMessage(ctx, EngineMessage::SealedPortionMisplacedAt,
                        std::to_string(result.foundPortion) + "." + AtPortionDetail(ctx, portions[i].path));
            return RebuildOutcome::RebuildFailed;
        }
        // Must come before the general fault test, which would blame the portion for a failed
        // write of the output.
        if (result.sinkStopped && result.fault == sealed::PortionFault::Unreadable) {
            ctx.host.NoteFailureCause(job.outputName, errno);
            return fail(EngineMessage::RebuiltNotWritten, {});
        }
        if (result.fault != sealed::PortionFault::None) {
            return fail(FaultMessage(result.fault), portions[i].path);
        }
        if (result.sinkStopped) {
            return fail(EngineMessage::DataDamagedAt, portions[i].path);
        }
        if (result.lastOfSet) {
            // The set's last chunk has passed: its data is whole if it has the sealed size.
            if (portions[i].offset + portions[i].plain != job.header.originalSize) {
                return fail(EngineMessage::DataDamagedAt, portions[i].path);
            }
            // A write error may surface only when the file is closed, so the rebuild counts as
            // completed only after this succeeds.
            if (!output.Close()) {
                ctx.host.NoteFailureCause(job.outputName, output.Error());
                ShowMessage(ctx, EngineMessage::RebuiltNotWritten);
                return RebuildOutcome::RebuildFailed;
            }
            ctx.work.done = job.header.originalSize;
            ctx.Report();
            return RebuildOutcome::RebuildCompleted;
        }
    }
    // Reached when every listed portion is whole and none is the last of the set: after four such
    // portions, the fault belongs to number 5.
    if (listFault != sealed::PortionFault::None) {
        job.portionNumber = static_cast<std::int64_t>(portions.size() + 1);
        return fail(FaultMessage(listFault), listPath);
    }
    // The last portion listed is not the set's last: the set ends early there.
    return fail(EngineMessage::DataDamagedAt, portions.back().path);
}

}  // namespace

// Needs a job that OpenSealedJob has filled, with its first portion still open. The output is
// owned here and may come in closed, in which case nothing is written to it.
RebuildOutcome RebuildSealed(EngineContext& ctx, RebuildJob& job, File output) {
    Host& host = ctx.host;
    WorkerPool pool(0);
    if (const std::optional<RebuildOutcome> outcome = RebuildSideBySide(ctx, job, output, pool)) {
        return *outcome;
    }
    // Lends the pool to the reader for work within one portion. The portions themselves go one
    // after another, because the outlet needs their bytes in order.
    const sealed::RunTasks run = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
        pool.Run(count, task);
    };
    // A few chunks per core, and never more than 16 MiB of them however large the set's chunks.
    const std::size_t mostChunks =
        std::max<std::size_t>((std::size_t{16} << 20) / job.sealed->header.chunkSize, 1);
    // With 8 threads and chunks of 1 MiB the limit is 16 chunks, not 32; with chunks of 64 KiB it
    // is 32, as 256 would fit. A chunk larger than 16 MiB divides to 0 and is raised to 1.
    sealed::SealedPortionReader reader(*job.sealed, run,
                                       std::min(static_cast<std::size_t>(pool.Threads()) * 4, mostChunks));
    SealedOutlet outlet(job, output);
    const ByteSink sink = [&outlet](const unsigned char* data, std::size_t size) {
        return outlet.Take(data, size);
    };
    std::int64_t counter = 0;
    const auto keepGoing = [&](std::int64_t bytes) {
        // The bytes the reader reports are summed, while done follows what has left the outlet:
        // for a compressed set only the latter can be measured against the original size.
        counter += bytes;
        ctx.work.bytes = counter;
        ctx.work.done = outlet.Written();
        ctx.Report();
        host.Pump();
        return !host.CancelRequested();
    };
    ctx.work.total = job.header.originalSize;
    ctx.Report();
    std::filesystem::path path = job.firstPortionPath;
    const auto fail = [&](EngineMessage id, const std::string& detail) {
        job.portion.Close();
        output.Close();
        ShowMessage(ctx, id, detail);
        return RebuildOutcome::RebuildFailed;
    };
    for (std::int64_t number = 1;; ++number) {
        job.portionNumber = number;
        // The first portion is already open in the job; each later one is opened in its place
        // after the one before was closed.
        if (number > 1) {
            path = PortionName(job.portionFolder, job.baseName, number);
            ctx.work.portion = number;
            ctx.Report();
            if (!job.portion.Open(path, File::Mode::Read)) {
                host.NoteFailureCause(path, job.portion.Error());
                return fail(job.portion.Error() == ENOENT ? EngineMessage::SealedPortionMissingAt
                                                          : EngineMessage::PortionUnreadableAt,
                            AtPortionDetail(ctx, path));
            }
        }
        const sealed::SealedPortionReader::Result read = reader.ReadPortion(
            job.portion, static_cast<std::uint64_t>(number), job.sealedHeaderOffset, sink, keepGoing);
        if (read.cancelled) {
            job.portion.Close();
            output.Close();
            return RebuildOutcome::RebuildCancelled;
        }
        // The outlet's flags are looked at before sinkStopped, which is also set when a comparison
        // ends early or a write fails and would then be shown as damaged data.
        if (outlet.compared) {
            job.portion.Close();
            return RebuildOutcome::RebuildCompared;
        }
        if (outlet.writeFailed) {
            host.NoteFailureCause(job.outputName, output.Error());
            return fail(EngineMessage::RebuiltNotWritten, "");
        }
        if (read.sinkStopped) {
            // Authenticated data that does not inflate, or inflates beyond its size: the set
            // was sealed so by whoever knew the password.
            return fail(EngineMessage::DataDamagedAt, AtPortionDetail(ctx, path));
        }
        switch (read.fault) {
            case sealed::PortionFault::None:
                break;
            case sealed::PortionFault::Missing:
                return fail(EngineMessage::SealedPortionMissingAt, AtPortionDetail(ctx, path));
            case sealed::PortionFault::Unreadable:
                host.NoteFailureCause(path, job.portion.Error());
                return fail(EngineMessage::PortionUnreadableAt, AtPortionDetail(ctx, path));
            case sealed::PortionFault::Damaged:
                return fail(EngineMessage::SealedPortionDamagedAt, AtPortionDetail(ctx, path));
            case sealed::PortionFault::Foreign:
                return fail(EngineMessage::SealedPortionForeignAt, AtPortionDetail(ctx, path));
            case sealed::PortionFault::Misplaced:
                return fail(EngineMessage::SealedPortionMisplacedAt,
                            std::to_string(read.foundPortion) + "." + AtPortionDetail(ctx, path));
        }
        job.portion.Close();
        // Only the reader's word ends the loop. A set that lacks its last portion runs on to the
        // next name and ends there as a missing portion.
        if (read.lastOfSet) {
            break;
        }
        if (host.CancelRequested()) {
            output.Close();
            return RebuildOutcome::RebuildCancelled;
        }
    }
    // The last portion may pass every check of its own and still leave the output short or the
    // deflate stream unfinished.
    if (!outlet.Complete()) {
        return fail(EngineMessage::DataDamagedAt, AtPortionDetail(ctx, path));
    }
    if (output.IsOpen() && !output.Close()) {
        host.NoteFailureCause(job.outputName, output.Error());
        ShowMessage(ctx, EngineMessage::RebuiltNotWritten);
        return RebuildOutcome::RebuildFailed;
    }
    // Set only after the output has closed without error, so a failed rebuild leaves no digest in
    // the job.
    job.outputSha256 = outlet.Digest();
    ctx.work.done = job.header.originalSize;
    ctx.Report();
    return RebuildOutcome::RebuildCompleted;
}

}  // namespace zarnik
