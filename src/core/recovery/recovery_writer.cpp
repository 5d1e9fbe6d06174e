// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/file.h"
#include "core/recovery/gf16.h"
#include "core/recovery/md5.h"
#include "core/recovery/par2_packets.h"
#include "core/recovery/pending_file.h"
#include "core/recovery/recovery_volumes.h"
#include "core/recovery/slice_work.h"

namespace zarnik::recovery {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFirstBytes = 16384;
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kInputBatch = 64;

struct InputFile {
    std::string name;
    std::uint64_t length = 0;
    Md5Digest md5{};
    Md5Digest md5First16k{};
    Md5Digest id{};
    std::vector<SliceCheck> slices;
    std::uint32_t firstSlice = 0;
    std::size_t reader = 0;  // index in the InputReader
};

// Feeds a file's bytes to a SliceHasher and keeps what it finds in the file's entry.
class FileHasher {
public:
    FileHasher(InputFile& file, std::uint64_t sliceSize) : m_file(file), m_hasher(sliceSize) {}
    void Add(const unsigned char* data, std::size_t size) { m_hasher.Add(data, size); }
    SliceHasher* Hasher() { return &m_hasher; }
    void Finish() {
        m_hasher.Finish();
        m_file.md5 = m_hasher.FileMd5();
        m_file.slices = m_hasher.Slices();
    }

private:
    InputFile& m_file;
    SliceHasher m_hasher;
};

class RecoveryJob {
public:
    RecoveryJob(const RecoveryWriteRequest& request, RecoveryWriteReport& report)
        : m_request(request), m_report(report) {}
    RecoveryWriteResult Run();

private:
    bool Step(std::int64_t bytes) {
        m_done += bytes;
        return !m_request.progress || m_request.progress(m_done, m_total);
    }
    RecoveryWriteResult ReadFirstBytes();
    RecoveryWriteResult HashFiles();
    std::string Description();
    RecoveryWriteResult ComputeSlices(bool hashAlong);

    const RecoveryWriteRequest& m_request;
    RecoveryWriteReport& m_report;
    std::vector<InputFile> m_files;    // in portion order
    std::vector<std::size_t> m_order;  // indices into m_files in main-packet order
    std::uint64_t m_sliceSize = 0;
    std::size_t m_batch = 1;  // input slices multiplied in at a time
    std::int64_t m_done = 0;
    std::int64_t m_total = 0;
    Md5Digest m_setId{};
    RecoveryVolumes m_volumes;
};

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
        file.id = FileIdOf(file.md5First16k, file.length, file.name);
    }
    return RecoveryWriteResult::Written;
}

RecoveryWriteResult RecoveryJob::HashFiles() {
    std::vector<unsigned char> buffer(kReadChunk);
    for (InputFile& file : m_files) {
        File in;
        if (!in.Open(m_request.folder / file.name, File::Mode::Read)) {
            return RecoveryWriteResult::ReadFailed;
        }
        FileHasher hasher(file, m_sliceSize);
        std::uint64_t left = file.length;
        while (left > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (in.ReadFull(buffer.data(), want) != static_cast<std::int64_t>(want)) {
                return RecoveryWriteResult::ReadFailed;
            }
            hasher.Add(buffer.data(), want);
            left -= want;
            if (!Step(static_cast<std::int64_t>(want))) {
                return RecoveryWriteResult::Cancelled;
            }
        }
        hasher.Finish();
    }
    return RecoveryWriteResult::Written;
}

std::string RecoveryJob::Description() {
    std::vector<Md5Digest> ids;
    for (const std::size_t i : m_order) {
        ids.push_back(m_files[i].id);
    }
    const std::string main = MainBody(m_sliceSize, ids);
    m_setId = Md5::Of(main);
    std::string packets = MakePacket(m_setId, kMainType, main);
    for (const std::size_t i : m_order) {
        const InputFile& file = m_files[i];
        packets += MakePacket(m_setId, kFileDescType,
                              FileDescBody(file.id, file.md5, file.md5First16k, file.length, file.name));
        packets += MakePacket(m_setId, kSliceChecksumType, SliceChecksumBody(file.id, file.slices));
    }
    packets += MakePacket(m_setId, kCreatorType, m_request.creator);
    return packets;
}

RecoveryWriteResult RecoveryJob::ComputeSlices(bool hashAlong) {
    const Gf16& field = Gf16::Get();
    const std::uint32_t count = m_report.recoverySlices;
    const std::size_t batch = m_batch;
    const std::size_t width = StripeWidth(m_sliceSize, count + batch);
    AlignedBuffer outputs(width * count);
    AlignedBuffer inputs(width * batch);
    std::vector<unsigned char*> outputList;
    std::vector<Md5> packetMd5(count);
    for (std::uint32_t r = 0; r < count; ++r) {
        outputList.push_back(outputs.data() + r * width);
        packetMd5[r].Update(m_setId.data(), m_setId.size());
        packetMd5[r].Update(kRecoverySliceType);
        std::string exponent;
        PutLe32(exponent, r);
        packetMd5[r].Update(exponent);
    }
    // Input slice g (in main-packet order): its file and index there.
    struct Slice {
        std::size_t file;
        std::uint32_t index;
        std::uint32_t constantLog;
    };
    std::vector<Slice> slices;
    for (const std::size_t i : m_order) {
        const std::uint64_t n = SlicesOf(m_files[i].length, m_sliceSize);
        for (std::uint64_t k = 0; k < n; ++k) {
            slices.push_back({i, static_cast<std::uint32_t>(k),
                              InputConstantLog(static_cast<std::uint32_t>(slices.size()))});
        }
    }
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
        std::memset(outputs.data(), 0, outputs.size());
        for (std::size_t from = 0; from < slices.size(); from += batch) {
            const std::size_t to = std::min(slices.size(), from + batch);
            std::vector<const unsigned char*> inputList;
            std::vector<HashPiece> pieces;
            for (std::size_t g = from; g < to; ++g) {
                unsigned char* buffer = inputs.data() + (g - from) * width;
                const InputFile& file = m_files[slices[g].file];
                const std::uint64_t offset = std::uint64_t{slices[g].index} * m_sliceSize + at;
                if (!reader.Read(slices[g].file, offset, file.length, buffer, size)) {
                    return RecoveryWriteResult::ReadFailed;
                }
                if (hashAlong) {
                    const std::uint64_t real = std::min<std::uint64_t>(size, file.length - offset);
                    pieces.push_back(
                        {hashers[slices[g].file].Hasher(), buffer, static_cast<std::size_t>(real)});
                }
                inputList.push_back(buffer);
            }
            // The checksums take as long as the arithmetic: they run beside it on the same
            // buffers, which nothing writes meanwhile.
            HashBeside(pieces, [&] {
                MultiplyAccumulate(
                    outputList, inputList,
                    [&](std::size_t r, std::size_t b) {
                        return field.PowerOfTwo(std::uint64_t{slices[from + b].constantLog} * r);
                    },
                    size);
            });
            if (!Step(static_cast<std::int64_t>(size * (to - from)))) {
                return RecoveryWriteResult::Cancelled;
            }
        }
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
    for (std::uint32_t r = 0; r < count; ++r) {
        std::string header =
            MakePacketHeader(4 + m_sliceSize, packetMd5[r].Final(), m_setId, kRecoverySliceType);
        PutLe32(header, r);
        if (!m_volumes.WriteSliceHeader(r, header)) {
            return RecoveryWriteResult::WriteFailed;
        }
    }
    return RecoveryWriteResult::Written;
}

RecoveryWriteResult RecoveryJob::Run() {
    const std::size_t count = m_request.names.size();
    if (count == 0 || count > kMaxInputSlices / kMinSlicesPerPortion) {
        return RecoveryWriteResult::TooManyPortions;
    }
    for (const std::string& name : m_request.names) {
        m_files.push_back({name, 0, {}, {}, {}, {}, 0, 0});
    }
    if (const RecoveryWriteResult result = ReadFirstBytes(); result != RecoveryWriteResult::Written) {
        return result;
    }
    std::uint64_t largest = 0;
    for (const InputFile& file : m_files) {
        largest = std::max(largest, file.length);
    }
    const std::uint32_t perPortion = SlicesPerPortion(count);
    m_sliceSize = SliceSizeFor(std::max<std::uint64_t>(largest, 1), perPortion);
    std::uint64_t inputSlices = 0;
    for (const InputFile& file : m_files) {
        inputSlices += SlicesOf(file.length, m_sliceSize);
    }
    m_report.sliceSize = m_sliceSize;
    m_report.slicesPerPortion = static_cast<std::uint32_t>(SlicesOf(largest, m_sliceSize));
    m_report.inputSlices = static_cast<std::uint32_t>(inputSlices);
    m_report.recoverySlices =
        RecoverySliceCount(m_request.amount, m_report.inputSlices, m_report.slicesPerPortion);
    if (m_report.recoverySlices == 0) {
        return RecoveryWriteResult::Written;
    }
    m_order.resize(count);
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](std::size_t a, std::size_t b) { return FileIdLess(m_files[a].id, m_files[b].id); });

    m_batch = std::min<std::size_t>(kInputBatch, m_report.inputSlices);
    // One stripe covers whole slices: the slices come in file order, and the checksums are
    // taken as they pass. Else they need a read of their own first. Fewer input slices at a
    // time cost little and often let whole slices fit, so that the portions are read once.
    const std::uint64_t wholeSlices = kStripeMemory / ((m_sliceSize + 63) / 64 * 64);
    if (StripeWidth(m_sliceSize, m_report.recoverySlices + m_batch) < m_sliceSize &&
        wholeSlices > m_report.recoverySlices) {
        m_batch = std::min<std::size_t>(m_batch, wholeSlices - m_report.recoverySlices);
    }
    const bool oneStripe = StripeWidth(m_sliceSize, m_report.recoverySlices + m_batch) >= m_sliceSize;
    std::uint64_t bytes = 0;
    for (const InputFile& file : m_files) {
        bytes += file.length;
    }
    m_total = static_cast<std::int64_t>(inputSlices * m_sliceSize + (oneStripe ? 0 : bytes));
    if (!oneStripe) {
        if (const RecoveryWriteResult result = HashFiles(); result != RecoveryWriteResult::Written) {
            return result;
        }
    }
    // The description is written only once every checksum is known; its size is known before
    // (every packet has a fixed size), so the volumes can be laid out now.
    if (oneStripe) {
        for (InputFile& file : m_files) {
            file.slices.assign(SlicesOf(file.length, m_sliceSize), SliceCheck{});
        }
    }
    const std::size_t descriptionSize = Description().size();
    if (m_request.maxFileSize <= descriptionSize) {
        return RecoveryWriteResult::TooManyPortions;
    }
    const std::uint64_t fit =
        (m_request.maxFileSize - descriptionSize) / (SlicePacketOverhead() + m_sliceSize);
    if (fit == 0) {
        return RecoveryWriteResult::TooManyPortions;
    }
    m_report.slicesPerFile =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(fit, m_report.recoverySlices));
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
    if (oneStripe && !m_volumes.WriteDescription(Description())) {
        return RecoveryWriteResult::WriteFailed;
    }
    std::vector<std::string> names;
    const RecoveryWriteResult placed = m_volumes.Place(m_request, names);
    if (placed == RecoveryWriteResult::Written) {
        m_report.files = std::move(names);
    }
    return placed;
}

}  // namespace

RecoveryWriteResult WriteRecoveryFiles(const RecoveryWriteRequest& request, RecoveryWriteReport& report) {
    report = {};
    RecoveryJob job(request, report);
    return job.Run();
}

}  // namespace zarnik::recovery
