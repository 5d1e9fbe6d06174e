// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <numeric>

#include "core/io/file.h"
#include "core/io/worker_pool.h"
#include "core/recovery/gf16.h"
#include "core/recovery/md5.h"
#include "core/recovery/par2_packets.h"
#include "core/recovery/pending_file.h"
#include "core/recovery/recovery_layout.h"
#include "core/recovery/recovery_volumes.h"
#include "core/recovery/slice_work.h"
#include "zarnik_version.h"

namespace zarnik::recovery {
namespace {

namespace fs = std::filesystem;

// Computes the recovery slices of a set of portions and writes them out as recovery files.
// WriteRecoveryFiles hands the request to a RecoveryJob, whose Run reads lengths and first bytes,
// plans the layout, creates the unnamed files, fills them and names them last. The checksums of
// the portions are taken in one of two ways: along with the arithmetic in ComputeSlices when whole
// slices fit in memory, or else by HashFiles in a read of their own beforehand. The steps share
// the file entries, the layout and the report, so their order in Run matters.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Upper bound for m_batch; Run lowers it when there are fewer input slices or when that lets whole
// slices fit.
constexpr std::size_t kInputBatch = 64;

// Feeds a file's bytes to a SliceHasher and keeps what it finds in the file's entry.
class FileHasher {
public:
    // Keeps a reference to the entry, so the vector that holds it must not grow or move while the
    // hasher lives.
    FileHasher(InputFile& file, std::uint64_t sliceSize) : m_file(file), m_hasher(sliceSize) {}
    void Add(const unsigned char* data, std::size_t size) { m_hasher.Add(data, size); }
    // Points into this object: take it only once the hashers' own vector has stopped growing.
    SliceHasher* Hasher() { return &m_hasher; }
    // Call it once all bytes of the file are in; until then the entry's checksums are not set.
    void Finish() {
        m_hasher.Finish();
        m_file.md5 = m_hasher.FileMd5();
        m_file.slices = m_hasher.Slices();
    }

private:
    InputFile& m_file;
    SliceHasher m_hasher;
};

// Good for one Run: the file list and the progress count are added to and never reset. It keeps
// references to the request and the report, which must outlive it.
class RecoveryJob {
public:
    RecoveryJob(const RecoveryWriteRequest& request, RecoveryWriteReport& report)
        : m_request(request), m_report(report), m_pool(request.threads) {}
    RecoveryWriteResult Run();

private:
    // Returns false when the caller wants to stop. The bytes count work done, not file contents,
    // and must add up to the m_total that Run sets.
    bool Step(std::int64_t bytes) {
        m_done += bytes;
        return !m_request.progress || m_request.progress(m_done, m_total);
    }
    RecoveryWriteResult ReadFirstBytes();
    RecoveryWriteResult HashFiles();
    std::string Description() { return DescriptionOf(m_files, m_layout, m_request.creator, m_setId); }
    RecoveryWriteResult ComputeSlices(bool hashAlong);

    const RecoveryWriteRequest& m_request;
    RecoveryWriteReport& m_report;
    std::vector<InputFile> m_files;  // in portion order
    RecoveryLayout m_layout;
    std::uint64_t m_sliceSize = 0;
    std::size_t m_batch = 1;  // input slices multiplied in at a time
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
    Md5Digest m_setId{};
    RecoveryVolumes m_volumes;
    WorkerPool m_pool;
};

// Sets the length that all later steps go by, so a portion that shrinks afterwards fails in
// HashFiles with a short read. A portion shorter than kFirstBytes is hashed as far as it goes.
RecoveryWriteResult RecoveryJob::ReadFirstBytes() {
    std::vector<unsigned char> first(kFirstBytes);
    for (InputFile& file : m_files) {
        File in;
        if (!in.Open(m_request.folder / file.name, File::Mode::Read)) {
            return RecoveryWriteResult::ReadFailed;
        }
        const std::int64_t size = in.Size();
        if (size < 0) {
            return RecoveryWriteResult::ReadFailed;
        }
        file.length = static_cast<std::uint64_t>(size);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(file.length, kFirstBytes));
        if (in.ReadFull(first.data(), want) != static_cast<std::int64_t>(want)) {
            return RecoveryWriteResult::ReadFailed;
        }
        file.md5First16k = Md5::Of(std::string_view(reinterpret_cast<const char*>(first.data()), want));
    }
    return RecoveryWriteResult::Written;
}

RecoveryWriteResult RecoveryJob::HashFiles() {
    // The files side by side, each read in order by one thread; a tick at every chunk read.
    std::vector<std::int64_t> steps;
    std::mutex stepsMutex;
    std::atomic<bool> failed{false};
    // Each call writes to its own entry of m_files, so the entries need no lock.
    const auto hashFile = [&](std::size_t index) {
        InputFile& file = m_files[index];
        std::vector<unsigned char> buffer(kReadChunk);
        File in;
        if (m_pool.Stopped() || failed || !in.Open(m_request.folder / file.name, File::Mode::Read)) {
            // A stop is not a read error: `failed` stays as it was, and the job ends as Cancelled.
            failed = failed || !m_pool.Stopped();
            return;
        }
        FileHasher hasher(file, m_sliceSize);
        std::uint64_t left = file.length;
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (m_pool.Stopped() || failed) {
                // Leaves without Finish, so the entry has no checksums; the method then does not
                // return Written and nothing goes on to use them.
                return;
            }
            if (in.ReadFull(buffer.data(), want) != static_cast<std::int64_t>(want)) {
                failed = true;
                return;
            }
            hasher.Add(buffer.data(), want);
            left -= want;
            {
                // The size is stored before the tick, so that the tick's callback finds an entry
                // to take. The lock is needed because push_back may move the vector while another
                // thread uses it.
                std::lock_guard lock(stepsMutex);
                steps.push_back(static_cast<std::int64_t>(want));
            }
            m_pool.Tick();
        }
        hasher.Finish();
    };
    std::size_t told = 0;
    const bool whole = m_pool.RunTicked(m_files.size(), hashFile, [&] {
        std::int64_t bytes = 0;
        {
            std::lock_guard lock(stepsMutex);
            // One entry for each tick. Ticks and entries of different threads may pair up
            // differently, but the sum is the same.
            bytes = steps[told++];
        }
        return Step(bytes);
    });
    // Checked first, so that a read error is reported as such even if the run was also cut short.
    if (failed) {
        return RecoveryWriteResult::ReadFailed;
    }
    return whole ? RecoveryWriteResult::Written : RecoveryWriteResult::Cancelled;
}

// Works through all slices in stripes of `width` bytes: slices of 10 MB with a width of 4 MB take
// three passes, of 4, 4 and 2 MB. Each pass reads that part of every input slice, batch by batch,
// and writes the same part of every recovery slice. `hashAlong` needs a width of at least one
// slice, since the files' bytes reach the hashers in order only then.
RecoveryWriteResult RecoveryJob::ComputeSlices(bool hashAlong) {
    const Gf16& field = Gf16::Get();
    const std::uint32_t count = m_report.recoverySlices;
    const std::size_t batch = m_batch;
    // Must be asked with the same values as in Run, where the answer decides `hashAlong`.
    const std::size_t width = StripeWidth(m_sliceSize, count + batch);
    AlignedBuffer outputs(width * count);
    AlignedBuffer inputs(width * batch);
    std::vector<unsigned char*> outputList;
    std::vector<Md5> packetMd5;
    for (std::uint32_t r = 0; r < count; ++r) {
        outputList.push_back(outputs.data() + r * width);
        // One running checksum for each recovery packet, fed stripe by stripe in ascending order.
        packetMd5.push_back(BeginSlicePacket(m_setId, r));
    }
    const std::vector<InputSlice> slices = InputSlices(m_files, m_layout);
    std::vector<fs::path> paths;
    for (const InputFile& file : m_files) {
        paths.push_back(m_request.folder / file.name);
    }
    InputReader reader(paths);
    std::vector<FileHasher> hashers;
    if (hashAlong) {
        for (InputFile& file : m_files) {
            hashers.emplace_back(file, m_sliceSize);
        }
    }
    for (std::uint64_t at = 0; at < m_sliceSize; at += width) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(width, m_sliceSize - at));
        // Each batch adds its products to the outputs, so they start every stripe at zero.
        std::memset(outputs.data(), 0, outputs.size());
        for (std::size_t from = 0; from < slices.size(); from += batch) {
            const std::size_t to = std::min(slices.size(), from + batch);
            std::vector<const unsigned char*> inputList;
            std::vector<HashPiece> pieces;
            for (std::size_t g = from; g < to; ++g) {
                unsigned char* buffer = inputs.data() + (g - from) * width;
                const InputFile& file = m_files[slices[g].file];
                // Slice 2 of a file, with slices of 1,000 bytes and `at` 400, is read from 2,400.
                // The index is widened first so that the product cannot overflow 32 bits.
                const std::uint64_t offset = std::uint64_t{slices[g].index} * m_sliceSize + at;
                if (!reader.Read(slices[g].file, offset, file.length, buffer, size)) {
                    return RecoveryWriteResult::ReadFailed;
                }
                if (hashAlong) {
                    // The last slice may reach past the file's end, and the file's checksum covers
                    // just its own bytes: with a length of 2,500 and slices of 1,000, slice 2
                    // starts at 2,000 and gives 500. `at` is 0 whenever this runs, so `offset` is
                    // the slice's start.
                    const std::uint64_t real = std::min<std::uint64_t>(size, file.length - offset);
                    pieces.push_back(
                        {hashers[slices[g].file].Hasher(), buffer, static_cast<std::size_t>(real)});
                }
                inputList.push_back(buffer);
            }
            // The checksums take as long as the arithmetic: the same threads take both, on the
            // same buffers, which nothing writes meanwhile.
            HashAndMultiply(
                pieces, outputList, inputList,
                [&](std::size_t r, std::size_t b) {
                    // An input slice's constant is a power of two, and recovery slice r takes it
                    // to the power r: with constantLog 4 and r 3 the factor is 2 to the 12th in
                    // the field. `from + b` turns the place in the batch into the index among all
                    // slices.
                    return field.PowerOfTwo(std::uint64_t{slices[from + b].constantLog} * r);
                },
                size, &m_pool);
            if (!Step(static_cast<std::int64_t>(size * (to - from)))) {
                return RecoveryWriteResult::Cancelled;
            }
        }
        // Only after the last batch is this stripe of the recovery slices complete and fit to be
        // hashed and written.
        for (std::uint32_t r = 0; r < count; ++r) {
            packetMd5[r].Update(outputList[r], size);
            if (!m_volumes.WriteSliceData(r, at, outputList[r], size)) {
                return RecoveryWriteResult::WriteFailed;
            }
        }
    }
    if (hashAlong) {
        for (FileHasher& hasher : hashers) {
            hasher.Finish();
        }
    }
    // The header holds the checksum of the whole packet, so it can be written only after the last
    // stripe.
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::string header = SlicePacketHead(m_sliceSize, packetMd5[r].Final(), m_setId, r);
        if (!m_volumes.WriteSliceHeader(r, header)) {
            return RecoveryWriteResult::WriteFailed;
        }
    }
    return RecoveryWriteResult::Written;
}

RecoveryWriteResult RecoveryJob::Run() {
    for (const std::string& name : m_request.names) {
        m_files.push_back({name, 0, {}, {}, {}, {}});
    }
    // Beyond this number the portions could not have kMinSlicesPerPortion slices each within
    // kMaxInputSlices. An empty list gets the same result.
    if (m_files.empty() || m_files.size() > kMaxInputSlices / kMinSlicesPerPortion) {
        return RecoveryWriteResult::TooManyPortions;
    }
    if (const RecoveryWriteResult result = ReadFirstBytes(); result != RecoveryWriteResult::Written) {
        return result;
    }
    // A plan without recovery slices ends the job here as Written, with no file created.
    if (const RecoveryWriteResult result = PlanRecovery(m_request, m_files, m_layout, m_report);
        result != RecoveryWriteResult::Written || m_report.recoverySlices == 0) {
        return result;
    }
    m_sliceSize = m_layout.sliceSize;
    m_setId = m_layout.setId;
    const std::uint64_t inputSlices = m_report.inputSlices;
    m_batch = std::min<std::size_t>(kInputBatch, m_report.inputSlices);
    // One stripe covers whole slices: the slices come in file order, and the checksums are
    // taken as they pass. Else they need a read of their own first. Fewer input slices at a
    // time cost little and often let whole slices fit, so that the portions are read once.
    const std::uint64_t wholeSlices = kStripeMemory / ((m_sliceSize + 63) / 64 * 64);
    // With room for 50 whole slices and 30 of them recovery slices, the batch drops from 64 to 20.
    // The second condition leaves at least one input slice and keeps the subtraction from
    // wrapping.
    if (StripeWidth(m_sliceSize, m_report.recoverySlices + m_batch) < m_sliceSize &&
        wholeSlices > m_report.recoverySlices) {
        m_batch = std::min<std::size_t>(m_batch, wholeSlices - m_report.recoverySlices);
    }
    // Asked again, as m_batch may have changed.
    const bool oneStripe = StripeWidth(m_sliceSize, m_report.recoverySlices + m_batch) >= m_sliceSize;
    std::uint64_t bytes = 0;
    for (const InputFile& file : m_files) {
        bytes += file.length;
    }
    // ComputeSlices counts input slices at full size, HashFiles the real bytes. Three slices of
    // 1,000 bytes over 2,500 bytes of portions make 3,000 in one stripe and 5,500 otherwise.
    m_total = static_cast<std::int64_t>(inputSlices * m_sliceSize + (oneStripe ? 0 : bytes));
    if (!oneStripe) {
        if (const RecoveryWriteResult result = HashFiles(); result != RecoveryWriteResult::Written) {
            return result;
        }
    }
    const std::size_t descriptionSize = m_layout.descriptionSize;
    if (!m_volumes.Create(m_request.folder, m_request.base, m_request.mode, m_report.recoverySlices,
                          m_report.slicesPerFile, m_sliceSize)) {
        return RecoveryWriteResult::WriteFailed;
    }
    // The description goes in first, so that the files take their room before the long work:
    // placeholders where the checksums are taken along with the recovery data.
    if (oneStripe) {
        for (InputFile& file : m_files) {
            file.slices.clear();
        }
    }
    if (!m_volumes.WriteDescription(oneStripe ? std::string(descriptionSize, '\0') : Description())) {
        return RecoveryWriteResult::WriteFailed;
    }
    if (const RecoveryWriteResult result = ComputeSlices(oneStripe); result != RecoveryWriteResult::Written) {
        return result;
    }
    // The checksums are complete only now. The text must be exactly descriptionSize bytes long to
    // cover the placeholder.
    if (oneStripe && !m_volumes.WriteDescription(Description())) {
        return RecoveryWriteResult::WriteFailed;
    }
    std::vector<std::string> names;
    // Until here the files have no names, so the earlier returns leave none behind. The report
    // gets the names only when all were placed.
    const RecoveryWriteResult placed = m_volumes.Place(m_request, names);
    if (placed == RecoveryWriteResult::Written) {
        m_report.files = std::move(names);
    }
    return placed;
}

}  // namespace

std::string ProgramCreator() {
    return "Zarnik " ZARNIK_VERSION;
}

// The report is cleared first, so that nothing of an earlier job remains in it when this one
// fails.
RecoveryWriteResult WriteRecoveryFiles(const RecoveryWriteRequest& request, RecoveryWriteReport& report) {
    report = {};
    RecoveryJob job(request, report);
    return job.Run();
}

}  // namespace zarnik::recovery
