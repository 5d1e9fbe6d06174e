// SPDX-License-Identifier: MIT
#include "core/sealed/rebuild_sealed.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/compare_engine.h"
#include "core/deflate_stream.h"
#include "core/engine_messages.h"
#include "core/format.h"
#include "core/progress.h"
#include "core/sha256.h"
#include "core/worker_pool.h"

namespace zarnik {

bool StartsSealed(File& file, std::int64_t offset) {
    unsigned char byte = 0;
    const bool sealed = file.Seek(offset) && file.Read(&byte, 1) == 1 && sealed::IsSealedFirstByte(byte);
    file.Seek(offset);
    return sealed;
}

bool OpenSealedJob(EngineContext& ctx, RebuildJob& job, const sealed::Password* password) {
    auto set = std::make_shared<sealed::OpenedSet>();
    sealed::OpenStatus status = sealed::OpenStatus::OutOfMemory;
    const std::int64_t offset = job.portion.Position();
    try {
        status = sealed::OpenSealedFirstPortion(job.portion, password, *set);
    } catch (const std::bad_alloc&) {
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
    job.header = SplitHeader{};
    job.header.storedPath = set->contents.name;
    job.header.sizeText = std::to_string(set->contents.originalSize);
    job.header.originalSize = set->contents.originalSize;
    job.header.compressed = set->contents.compressed;
    job.header.headerLength = set->firstDataOffset;
    job.firstDataOffset = offset + set->firstDataOffset;
    job.sealedHeaderOffset = offset;
    job.sealed = std::move(set);
    return true;
}

namespace {

// The plain data on its way out: inflated when compressed, never beyond the set's size, to
// the comparison or the output, and hashed.
class SealedOutlet {
public:
    SealedOutlet(RebuildJob& job, File& output) : m_job(job), m_output(output) {
        if (job.header.compressed) {
            m_inflate = std::make_unique<InflateStream>(
                [this](const unsigned char* data, std::size_t size) { return Emit(data, size); });
        }
        if (job.hashOutput) {
            m_digest = std::make_unique<Sha256>();
        }
    }

    bool Take(const unsigned char* data, std::size_t size) {
        if (m_inflate) {
            return m_inflate->Feed(data, size) == InflateStream::Status::Ok;
        }
        return Emit(data, size);
    }

    bool Complete() const {
        return m_written == m_job.header.originalSize && (!m_inflate || m_inflate->Done());
    }
    std::int64_t Written() const { return m_written; }
    bool compared = false;
    bool writeFailed = false;
    bool tooLong = false;

    std::string Digest() { return m_digest ? m_digest->Final() : std::string(); }

private:
    bool Emit(const unsigned char* data, std::size_t size) {
        if (m_written + static_cast<std::int64_t>(size) > m_job.header.originalSize) {
            tooLong = true;
            return false;
        }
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
        m_written += static_cast<std::int64_t>(size);
        return true;
    }

    RebuildJob& m_job;
    File& m_output;
    std::unique_ptr<InflateStream> m_inflate;
    std::unique_ptr<Sha256> m_digest;
    std::int64_t m_written = 0;
};

}  // namespace

RebuildOutcome RebuildSealed(EngineContext& ctx, RebuildJob& job, File output) {
    Host& host = ctx.host;
    WorkerPool pool(0);
    const sealed::RunTasks run = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
        pool.Run(count, task);
    };
    // A few chunks per core, and never more than 16 MiB of them however large the set's chunks.
    const std::size_t mostChunks =
        std::max<std::size_t>((std::size_t{16} << 20) / job.sealed->header.chunkSize, 1);
    sealed::SealedPortionReader reader(*job.sealed, run,
                                       std::min(static_cast<std::size_t>(pool.Threads()) * 4, mostChunks));
    SealedOutlet outlet(job, output);
    const ByteSink sink = [&outlet](const unsigned char* data, std::size_t size) {
        return outlet.Take(data, size);
    };
    std::int64_t counter = 0;
    const auto keepGoing = [&](std::int64_t bytes) {
        counter += bytes;
        host.SetProgressCounter(counter);
        host.SetBarPosition(Bar::First, outlet.Written());
        host.Pump();
        return !host.CancelRequested();
    };
    host.SetBarRange(Bar::First, job.header.originalSize);
    std::filesystem::path path = job.firstPortionPath;
    const auto fail = [&](EngineMessage id, const std::string& detail) {
        job.portion.Close();
        output.Close();
        ShowMessage(ctx, id, detail);
        return RebuildOutcome::RebuildFailed;
    };
    for (std::int64_t number = 1;; ++number) {
        job.portionNumber = number;
        if (number > 1) {
            path = PortionName(job.portionFolder, job.baseName, number);
            host.SetPortionLine(ctx.Tr("PortionsProcessed") + std::to_string(number));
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
        if (read.lastOfSet) {
            break;
        }
        if (host.CancelRequested()) {
            output.Close();
            return RebuildOutcome::RebuildCancelled;
        }
    }
    if (!outlet.Complete()) {
        return fail(EngineMessage::DataDamagedAt, AtPortionDetail(ctx, path));
    }
    if (output.IsOpen() && !output.Close()) {
        host.NoteFailureCause(job.outputName, output.Error());
        ShowMessage(ctx, EngineMessage::RebuiltNotWritten);
        return RebuildOutcome::RebuildFailed;
    }
    job.outputSha256 = outlet.Digest();
    host.SetBarPosition(Bar::First, job.header.originalSize);
    return RebuildOutcome::RebuildCompleted;
}

}  // namespace zarnik
