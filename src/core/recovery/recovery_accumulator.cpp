// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_accumulator.h"

#include <algorithm>
#include <cstring>

#include "core/recovery/recovery_plan.h"
#include "core/recovery/recovery_volumes.h"

namespace zarnik::recovery {
namespace {

// A file's bytes are multiplied in pieces of at most this size: few calls, small staging.
constexpr std::size_t kPiece = std::size_t{1} << 20;

}  // namespace

// The setup shared by Start and StartInWindows: checks the inputs against the request, plans the
// layout and numbers the slices. It works only while m_files is empty, and files added before a
// failure stay there, so use a new object after one.
bool RecoveryAccumulator::Lay(const RecoveryWriteRequest& request, const std::vector<Input>& inputs) {
    if (!request.amount.Wanted() || inputs.size() != request.names.size() || !m_files.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i].name != request.names[i] || inputs[i].length == 0) {
            return false;
        }
        // The MD5 of the whole file and its slice checks are not known yet; Add fills them in when
        // the last byte has come.
        m_files.push_back({inputs[i].name, inputs[i].length, {}, inputs[i].md5First16k, {}, {}});
    }
    if (PlanRecovery(request, m_files, m_layout, m_report) != RecoveryWriteResult::Written ||
        m_report.recoverySlices == 0) {
        return false;
    }
    const std::uint64_t sliceSize = m_layout.sliceSize;
    // Rows are rounded up to a multiple of 64 so that each recovery slice starts aligned in the
    // shared buffer: a slice of 100 bytes takes a row of 128.
    m_row = static_cast<std::size_t>((sliceSize + 63) / 64 * 64);
    m_piece = std::min(kPiece, m_row);
    m_firstSlice.assign(m_files.size(), 0);
    std::uint32_t next = 0;
    // Slices are numbered in the layout's order, not the order of the inputs. If inputs 0, 1 and 2
    // have 3, 5 and 2 slices and the order is 2, 0, 1, they start at slices 2, 5 and 0.
    for (const std::size_t i : m_layout.order) {
        m_firstSlice[i] = next;
        next += static_cast<std::uint32_t>(SlicesOf(m_files[i].length, sliceSize));
    }
    m_streams.resize(m_files.size());
    for (Stream& stream : m_streams) {
        stream.hasher = std::make_unique<SliceHasher>(sliceSize);
    }
    return true;
}

bool RecoveryAccumulator::Start(const RecoveryWriteRequest& request, const std::vector<Input>& inputs) {
    // Dividing the limit avoids a product that could overflow; Lay has already refused a plan with
    // zero recovery slices.
    if (!Lay(request, inputs) || m_row > kMemory / m_report.recoverySlices) {
        return false;
    }
    m_windowSize = m_report.recoverySlices;
    BeginWindow();
    return true;
}

bool RecoveryAccumulator::StartInWindows(const RecoveryWriteRequest& request,
                                         const std::vector<Input>& inputs, std::size_t memory) {
    if (!Lay(request, inputs)) {
        return false;
    }
    // At least one recovery slice is held even when `memory` is smaller than a row. With 256 MiB
    // and rows of 100 MiB a window holds two.
    m_windowSize =
        static_cast<std::uint32_t>(std::clamp<std::size_t>(memory / m_row, 1, m_report.recoverySlices));
    BeginWindow();
    return true;
}

// Prepares zeroed outputs for the next recovery slices and rewinds every stream, so all files must
// be given again from their first byte. It replaces buffers and locks, so no Add may be running.
void RecoveryAccumulator::BeginWindow() {
    m_windowCount = std::min(m_windowSize, m_report.recoverySlices - m_windowFirst);
    // The old window is freed before the new one is allocated, so the two are not in memory
    // together.
    m_outputs = AlignedBuffer();
    m_outputs = AlignedBuffer(m_row * m_windowCount);
    m_rowLocks = std::make_unique<std::mutex[]>(m_windowCount);
    for (Stream& stream : m_streams) {
        stream.staging = AlignedBuffer();
        stream.filled = 0;
        stream.received = 0;
    }
    m_complete = 0;
}

// Discards the current outputs, so they must be written first. After the last window it returns
// false and leaves everything as it is.
bool RecoveryAccumulator::NextWindow() {
    if (m_windowFirst + m_windowCount >= m_report.recoverySlices) {
        return false;
    }
    m_windowFirst += m_windowCount;
    BeginWindow();
    return true;
}

std::uint32_t RecoveryAccumulator::Windows() const {
    // Rounds up: 10 recovery slices in windows of 4 take 3 passes. Before a start the answer is 0.
    return m_windowSize == 0 ? 0 : (m_report.recoverySlices + m_windowSize - 1) / m_windowSize;
}

// Takes a file's next bytes, in order and in portions of any size. Calls for one file must not
// overlap, since its stream has no lock; only the output rows are locked in Flush.
void RecoveryAccumulator::Add(std::size_t file, const unsigned char* data, std::size_t size) {
    Stream& stream = m_streams[file];
    const std::uint64_t length = m_files[file].length;
    if (stream.received >= length) {
        return;  // the file is complete
    }
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - stream.received));
    // Hashing happens in the first pass only; the hasher is gone once the file has been seen
    // whole.
    if (stream.hasher) {
        stream.hasher->Add(data, size);
    }
    const std::uint64_t sliceSize = m_layout.sliceSize;
    while (size > 0) {
        if (stream.staging.size() == 0) {
            stream.staging = AlignedBuffer(m_piece);
        }
        const std::uint64_t inSlice = stream.received % sliceSize;
        // A piece ends at a full staging buffer or a slice boundary, so it never spans two slices.
        // With pieces of 1 MiB, a slice of 2.5 MiB is taken as 1, 1 and 0.5 MiB.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({size, m_piece - stream.filled, sliceSize - inSlice}));
        std::memcpy(stream.staging.data() + stream.filled, data, n);
        stream.filled += n;
        stream.received += n;
        data += n;
        size -= n;
        if (stream.filled == m_piece || stream.received % sliceSize == 0 || stream.received == length) {
            Flush(file);
        }
    }
    if (stream.received == length) {
        stream.staging = AlignedBuffer();
        if (stream.hasher) {
            stream.hasher->Finish();
            m_files[file].md5 = stream.hasher->FileMd5();
            m_files[file].slices = stream.hasher->Slices();
            stream.hasher.reset();
        }
        ++m_complete;
    }
}

// Multiplies the staged piece by a separate factor for each recovery slice of the window and XORs
// the product into that slice's row at the same position.
void RecoveryAccumulator::Flush(std::size_t file) {
    Stream& stream = m_streams[file];
    const std::uint64_t sliceSize = m_layout.sliceSize;
    // The piece's first byte in the file. With slices of 2.5 MiB, 3.5 MiB received and 1 MiB
    // staged, it is at 2.5 MiB: the file's second slice, position 0.
    const std::uint64_t start = stream.received - stream.filled;
    const std::uint32_t slice = m_firstSlice[file] + static_cast<std::uint32_t>(start / sliceSize);
    const std::size_t at = static_cast<std::size_t>(start % sliceSize);
    // Whole words; past a file's end its last slice is zeros. What the staging holds beyond
    // the piece is left over from the one before and is not multiplied in.
    const std::size_t bytes = (stream.filled + 3) / 4 * 4;
    std::memset(stream.staging.data() + stream.filled, 0, bytes - stream.filled);
    const std::uint32_t constantLog = InputConstantLog(slice);
    const Gf16& field = Gf16::Get();
    // The thread that gives the file's bytes multiplies them in: with the files on several
    // threads, each recovery slice is locked alone, and a thread takes first the slices no
    // other holds, starting at one of its own. XOR adds in any order: the same bytes come out.
    const std::uint32_t rows = m_windowCount;
    std::vector<bool> done(rows, false);
    std::uint32_t left = rows;
    const std::uint32_t first = rows == 0 ? 0 : static_cast<std::uint32_t>(file % rows);
    const auto add = [&](std::uint32_t r) {
        // The exponent uses the recovery slice's number in the whole set, not its row, so the
        // result does not depend on how the windows are cut.
        const std::uint16_t factor = field.PowerOfTwo(std::uint64_t{constantLog} * (m_windowFirst + r));
        field.MultiplyAdd(stream.staging.data(), m_outputs.data() + r * m_row + at, factor, bytes);
        done[r] = true;
        --left;
    };
    // The first pass skips rows that are locked, the second waits for those left. For file 6 and 4
    // rows the order is 2, 3, 0, 1.
    for (int pass = 0; pass < 2 && left > 0; ++pass) {
        for (std::uint32_t k = 0; k < rows; ++k) {
            const std::uint32_t r = (first + k) % rows;
            if (done[r]) {
                continue;
            }
            if (pass == 0) {
                std::unique_lock<std::mutex> lock(m_rowLocks[r], std::try_to_lock);
                if (lock.owns_lock()) {
                    add(r);
                }
            } else {
                std::lock_guard<std::mutex> lock(m_rowLocks[r]);
                add(r);
            }
        }
    }
    stream.filled = 0;
}

RecoveryWriteResult RecoveryAccumulator::Write(const RecoveryWriteRequest& request,
                                               RecoveryWriteReport& report) {
    report = {};
    // Works only when one window holds all recovery slices, as after Start; smaller windows go
    // through WriteWindow.
    if (!Complete() || m_windowCount != m_report.recoverySlices) {
        return RecoveryWriteResult::ReadFailed;
    }
    Md5Digest setId{};
    const std::string description = DescriptionOf(m_files, m_layout, request.creator, setId);
    RecoveryVolumes volumes;
    if (!volumes.Create(request.folder, request.base, request.mode, m_report.recoverySlices,
                        m_report.slicesPerFile, m_layout.sliceSize) ||
        !volumes.WriteDescription(description)) {
        return RecoveryWriteResult::WriteFailed;
    }
    const std::size_t sliceBytes = static_cast<std::size_t>(m_layout.sliceSize);
    for (std::uint32_t r = 0; r < m_report.recoverySlices; ++r) {
        const unsigned char* data = m_outputs.data() + r * m_row;
        Md5 packetMd5 = BeginSlicePacket(setId, r);
        packetMd5.Update(data, sliceBytes);
        // The header contains the MD5 of the packet, so it can be written only after the data has
        // been hashed. Only the slice's own bytes are used, not the row's alignment padding.
        if (!volumes.WriteSliceData(r, 0, data, sliceBytes) ||
            !volumes.WriteSliceHeader(r, SlicePacketHead(m_layout.sliceSize, packetMd5.Final(), setId, r))) {
            return RecoveryWriteResult::WriteFailed;
        }
        if (request.progress && !request.progress(r + 1, m_report.recoverySlices)) {
            return RecoveryWriteResult::Cancelled;
        }
    }
    std::vector<std::string> names;
    const RecoveryWriteResult placed = volumes.Place(request, names);
    // Unless placing succeeds, the caller's report stays empty.
    if (placed == RecoveryWriteResult::Written) {
        report = m_report;
        report.files = std::move(names);
    }
    return placed;
}

// Call once for each window, in order, when all files are complete and before NextWindow. The
// first window sets up the description, the set id and the report; later ones reuse them, so pass
// the same report each time.
RecoveryWriteResult RecoveryAccumulator::WriteWindow(const RecoveryWriteRequest& request,
                                                     RecoveryWriteReport& report) {
    if (!Complete()) {
        return RecoveryWriteResult::ReadFailed;
    }
    if (m_windowFirst == 0) {
        m_description = DescriptionOf(m_files, m_layout, request.creator, m_setId);
        m_volumes.Lay(request.base, m_report.recoverySlices, m_report.slicesPerFile, m_layout.sliceSize);
        report = m_report;
        report.files.clear();
    }
    // Turns a slice number of the whole set into a row: in a window starting at 4, slice 5 is row
    // 1.
    const auto slice = [&](std::uint32_t r) {
        return m_outputs.data() + static_cast<std::size_t>(r - m_windowFirst) * m_row;
    };
    return m_volumes.WriteInTurn(request, m_description, m_windowFirst, m_windowCount, slice, m_setId,
                                 report.files);
}

}  // namespace zarnik::recovery
