// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_repair.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/io/file.h"
#include "core/io/worker_pool.h"
#include "core/recovery/gf16.h"
#include "core/recovery/pending_file.h"
#include "core/recovery/slice_work.h"

namespace zarnik::recovery {
namespace {

namespace fs = std::filesystem;

// Turns a finished check of a recovery set into repaired files. SolveLostSlices first works out,
// by elimination over the 16-bit field, how the recovery slices combine into the lost ones;
// RepairProtectedFiles then copies the good slices into new files, takes their share out of the
// recovery slices stripe by stripe, and multiplies what remains into the lost bytes. The old files
// stay readable under their names during all of this, because they are inputs to the arithmetic.
// Names are given last, after every new file has matched its MD5 and any run bits are set.
// Cancellation travels through one shared flag, which tells a stopped step from a failed one.
constexpr std::size_t kInputBatch = 64;
// Copying and hashing ask whether to go on once per chunk, so this also bounds how much is read
// between two such questions.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// One reduced equation. The same operations are applied to `row` and `source`, so `row` times the
// lost slices equals `source` times the chosen syndromes at each step. Once stored, `row` holds 1
// at `column` and 0 at the columns of the pivots stored before it.
struct Pivot {
    std::size_t column;
    std::vector<std::uint16_t> row;     // over the lost slices
    std::vector<std::uint16_t> source;  // over the chosen recovery rows
};

// row -= factor * other, over the field.
void SubtractScaled(std::vector<std::uint16_t>& row, const std::vector<std::uint16_t>& other,
                    std::uint16_t factor) {
    const Gf16& field = Gf16::Get();
    for (std::size_t i = 0; i < other.size() && i < row.size(); ++i) {
        if (other[i] != 0) {
            // Adding and subtracting are both XOR in this field, so taking away a value equal to
            // the one there leaves 0.
            row[i] ^= field.Multiply(other[i], factor);
        }
    }
}

// Copies the whole slices of a damaged file that are good into its new file.
bool CopyGoodSlices(const RecoverySet& set, std::size_t index, const FileCheck& check, const fs::path& folder,
                    PendingFile& out, const std::function<bool()>& keepGoing) {
    const ProtectedFile& file = set.files[index];
    File in;
    if (!in.Open(folder / file.name, File::Mode::Read)) {
        return false;
    }
    std::vector<unsigned char> buffer(kCopyChunk);
    std::size_t bad = 0;
    for (std::uint32_t i = 0; i < file.slices.size(); ++i) {
        // A single cursor walks `badSlices`, so the list must be ascending and free of duplicates.
        // With {1, 3} of five slices, 0, 2 and 4 are copied; with {3, 1}, slice 1 would pass as
        // good.
        if (bad < check.badSlices.size() && check.badSlices[bad] == i) {
            ++bad;
            continue;
        }
        std::uint64_t at = std::uint64_t{i} * set.sliceSize;
        // The last slice ends with the file: for a length of 10 and slices of 4, slice 2 covers
        // bytes 8 to 10 and nothing is written past the described length.
        const std::uint64_t end = std::min(at + set.sliceSize, file.length);
        // One seek per good slice is enough, as the reads below continue from there. The writes
        // carry their own offset.
        if (!in.Seek(static_cast<std::int64_t>(at))) {
            return false;
        }
        while (at < end) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, buffer.size()));
            // Being told to stop and a failed read or write both end as false; the caller tells
            // them apart by its own cancelled flag.
            if (!keepGoing() || in.ReadFull(buffer.data(), n) != static_cast<std::int64_t>(n) ||
                !out.WriteAt(buffer.data(), n, static_cast<std::int64_t>(at))) {
                return false;
            }
            at += n;
        }
    }
    return true;
}

// Reads the new file back and does not rely on what was meant to be written. False covers a
// different digest, a failed read and a stop alike. A described length of 0 reads nothing and
// compares the digest of empty input.
bool HasMd5(const PendingFile& file, const ProtectedFile& description,
            const std::function<bool()>& keepGoing) {
    std::vector<unsigned char> buffer(kCopyChunk);
    Md5 md5;
    for (std::uint64_t at = 0; at < description.length;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(description.length - at, buffer.size()));
        if (!keepGoing() || !file.ReadAt(buffer.data(), n, static_cast<std::int64_t>(at))) {
            return false;
        }
        md5.Update(buffer.data(), n);
        at += n;
    }
    return md5.Final() == description.md5;
}

// Ends a repair with `result`, noting what it was about and the reason that the call which
// failed left in errno. Callers clear errno before each step they may end with, so that a
// step that fails without a reason of its own is not given an older one.
RepairResult Failed(RepairResult result, const fs::path& path, RepairReport& report) {
    report.failedPath = path;
    report.error = errno;
    return result;
}

}  // namespace

// Gauss-Jordan elimination with one equation per recovery slice: its syndrome is the sum of the
// lost slices, each times 2^(log * exponent). For a single lost slice of log 1 and an exponent of
// 3 the row is [8], so the one factor is 1/8. With nothing lost it succeeds and returns empty
// lists.
bool SolveLostSlices(const std::vector<std::uint32_t>& lost, const std::vector<std::uint32_t>& exponents,
                     std::vector<std::size_t>& chosenRows, std::vector<std::vector<std::uint16_t>>& factors,
                     const std::function<bool()>& keepGoing) {
    const Gf16& field = Gf16::Get();
    const std::size_t d = lost.size();
    chosenRows.clear();
    factors.clear();
    std::vector<std::uint32_t> logs;
    for (const std::uint32_t g : lost) {
        logs.push_back(InputConstantLog(g));
    }
    std::vector<Pivot> pivots;
    // Rows are taken in turn and reduced against the pivots so far; a row that reduces to
    // nothing adds no knowledge and is passed over.
    for (std::size_t e = 0; e < exponents.size() && pivots.size() < d; ++e) {
        if (keepGoing && !keepGoing()) {
            return false;
        }
        Pivot candidate;
        candidate.row.resize(d);
        for (std::size_t j = 0; j < d; ++j) {
            // Raising a slice's constant to the recovery exponent is a multiplication of
            // logarithms, done in 64 bits so that the product of two 32-bit values cannot wrap.
            candidate.row[j] = field.PowerOfTwo(std::uint64_t{logs[j]} * exponents[e]);
        }
        candidate.source.assign(d, 0);
        // The slot is the row's place among the chosen rows and not `e`. If row 1 is passed over,
        // rows 0 and 2 take slots 0 and 1, which is how the factors are indexed later. The loop
        // condition keeps the slot below `d`.
        candidate.source[chosenRows.size()] = 1;
        // The pivots must be applied in the order they were found: a later one has zeros in the
        // earlier columns, so it cannot bring back a value already cleared.
        for (const Pivot& pivot : pivots) {
            const std::uint16_t f = candidate.row[pivot.column];
            if (f != 0) {
                SubtractScaled(candidate.row, pivot.row, f);
                SubtractScaled(candidate.source, pivot.source, f);
            }
        }
        const auto nonzero =
            std::find_if(candidate.row.begin(), candidate.row.end(), [](std::uint16_t v) { return v != 0; });
        if (nonzero == candidate.row.end()) {
            continue;
        }
        candidate.column = static_cast<std::size_t>(nonzero - candidate.row.begin());
        // Scaling the first nonzero value to 1 lets later reductions use the value found in a
        // column directly as the factor. The source is scaled with it so that the equation still
        // holds.
        const std::uint16_t inverse = field.Divide(1, *nonzero);
        for (std::uint16_t& v : candidate.row) {
            v = field.Multiply(v, inverse);
        }
        for (std::uint16_t& v : candidate.source) {
            v = field.Multiply(v, inverse);
        }
        chosenRows.push_back(e);
        pivots.push_back(std::move(candidate));
    }
    // The equations ran out before each lost slice had one of its own, so some slices remain
    // undetermined even if the number of recovery slices looked sufficient.
    if (pivots.size() < d) {
        return false;
    }
    // Back substitution: each pivot row becomes a single lost slice.
    for (std::size_t p = pivots.size(); p-- > 0;) {
        if (keepGoing && !keepGoing()) {
            return false;
        }
        for (std::size_t q = 0; q < p; ++q) {
            const std::uint16_t f = pivots[q].row[pivots[p].column];
            if (f != 0) {
                SubtractScaled(pivots[q].row, pivots[p].row, f);
                SubtractScaled(pivots[q].source, pivots[p].source, f);
            }
        }
    }
    factors.assign(d, {});
    // Pivots stand in the order they were found; storing by column puts the factors into the order
    // of `lost`.
    for (Pivot& pivot : pivots) {
        factors[pivot.column] = std::move(pivot.source);
    }
    return true;
}

RepairResult RepairProtectedFiles(const RecoverySet& set, const RecoveryCheck& check,
                                  const RepairRequest& request, RepairReport& report) {
    report = {};
    report.usable = static_cast<std::uint32_t>(set.slices.size());
    // Files and their checks are matched by index alone, so lists of different length cannot be
    // used together.
    if (check.files.size() != set.files.size()) {
        return RepairResult::ReadFailed;
    }
    if (check.AllIntact()) {
        return RepairResult::NothingToDo;
    }
    // The lost slices, by index among all input slices, and where each lies.
    std::vector<std::uint32_t> lost;
    std::vector<std::pair<std::size_t, std::uint32_t>> lostAt;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        for (const std::uint32_t i : check.files[f].badSlices) {
            // Slices are numbered across the whole set: slice 2 of a file whose `firstSlice` is 10
            // becomes 12. `lost` and `lostAt` are filled in step, so one index serves both.
            lost.push_back(set.files[f].firstSlice + i);
            lostAt.emplace_back(f, i);
        }
    }
    // Set before the refusals below, so that the report tells how many slices were needed even
    // when the repair does not start.
    report.needed = static_cast<std::uint32_t>(lost.size());
    if (lost.size() > set.slices.size()) {
        return RepairResult::NotEnough;
    }
    if (lost.size() > kMaxLostSlices) {
        return RepairResult::TooManyLost;
    }
    std::int64_t done = 0;
    std::int64_t total = 0;
    auto step = [&](std::int64_t bytes) {
        done += bytes;
        // `total` stays 0 until the good slices are counted, so during solving and copying the
        // callback is called with 0 of 0. Without a callback the work always goes on.
        return !request.progress || request.progress(done, total);
    };
    std::vector<std::uint32_t> exponents;
    for (const RecoverySliceRef& slice : set.slices) {
        exponents.push_back(slice.exponent);
    }
    std::vector<std::size_t> rows;
    std::vector<std::vector<std::uint16_t>> factors;
    bool cancelled = false;
    const auto keepGoing = [&] {
        // The flag latches: after one refusal the callback is not asked again through here, and
        // later steps can see why an earlier one returned false.
        cancelled = cancelled || !step(0);
        return !cancelled;
    };
    // A file can need writing with no slice lost, such as a missing file of 0 bytes; there is then
    // nothing to solve.
    if (!lost.empty() && !SolveLostSlices(lost, exponents, rows, factors, keepGoing)) {
        return cancelled ? RepairResult::Cancelled : RepairResult::NotEnough;
    }

    // The new files, with the good slices of the damaged ones copied in.
    std::vector<PendingFile> outputs(set.files.size());
    std::vector<bool> writing(set.files.size(), false);
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        const FileCheck& file = check.files[f];
        // A file passed over here still has its bad slices in `lost`, since they are unknowns in
        // the same equations. The name comes from the recovery data and is joined to the folder,
        // so one with a path separator is not written.
        if (file.state == FileCheck::State::Intact || !IsBareName(set.files[f].name) ||
            (request.mayWrite && !request.mayWrite(set.files[f].name))) {
            continue;
        }
        mode_t mode = request.modeFor ? request.modeFor(set.files[f].name) : 0644;
        // A recorded mode of 0 counts as unknown and falls back to the mode for a missing file.
        if (file.state == FileCheck::State::Damaged && file.mode != 0) {
            mode = file.mode;
        }
        const fs::path target = request.folder / set.files[f].name;
        errno = 0;
        if (!outputs[f].Create(request.folder, mode)) {
            // The new file has no name yet, so the folder is what the failure is about.
            return Failed(RepairResult::WriteFailed, request.folder, report);
        }
        errno = 0;
        // The full length is set first because slices are then written at their own offsets, with
        // gaps where the rebuilt ones will go.
        if (!outputs[f].Truncate(static_cast<std::int64_t>(set.files[f].length))) {
            return Failed(RepairResult::WriteFailed, target, report);
        }
        errno = 0;
        // With all its slices bad, a damaged file has nothing worth copying and is not opened
        // here.
        if (file.state == FileCheck::State::Damaged && file.badSlices.size() < set.files[f].slices.size() &&
            !CopyGoodSlices(set, f, file, request.folder, outputs[f], keepGoing)) {
            return cancelled ? RepairResult::Cancelled : Failed(RepairResult::ReadFailed, target, report);
        }
        writing[f] = true;
    }

    WorkerPool pool(request.threads);
    if (!lost.empty()) {
        // Good input slices, in the order of their constants, and the readers of all files.
        struct Good {
            std::size_t file;
            std::uint32_t index;
            std::uint32_t constantLog;
        };
        std::vector<Good> good;
        std::vector<fs::path> paths;
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            // An empty path keeps the place of a name that is not bare, so that an index into
            // `paths` is also an index into `set.files`.
            paths.push_back(IsBareName(set.files[f].name) ? request.folder / set.files[f].name : fs::path());
            std::size_t bad = 0;
            const FileCheck& file = check.files[f];
            for (std::uint32_t i = 0; i < set.files[f].slices.size(); ++i) {
                if (bad < file.badSlices.size() && file.badSlices[bad] == i) {
                    ++bad;
                    continue;
                }
                // The logarithm depends on the slice's number in the whole set, not on its number
                // within the file.
                good.push_back({f, i, InputConstantLog(set.files[f].firstSlice + i)});
            }
        }
        InputReader inputs(paths);
        std::vector<fs::path> recoveryPaths;
        for (const RecoverySliceRef& slice : set.slices) {
            // One entry per recovery slice, even if several lie in one file, so the reader is
            // addressed by the same index as `set.slices`.
            recoveryPaths.push_back(slice.file);
        }
        InputReader recoveryReader(recoveryPaths);
        const std::size_t d = lost.size();
        // At least 1 even when no good slice is left, so that the loop over the batches has a step
        // above zero.
        const std::size_t batch = std::max<std::size_t>(1, std::min<std::size_t>(kInputBatch, good.size()));
        // Memory holds a stripe of each buffer, not whole slices: `d` syndromes, `d` rebuilt
        // slices and one batch of inputs. The equations hold at each position separately, so the
        // stripes can be solved one after another.
        const std::size_t width = StripeWidth(set.sliceSize, 2 * d + batch);
        AlignedBuffer syndromes(width * d);
        AlignedBuffer rebuilt(width * d);
        AlignedBuffer inputBuffer(width * batch);
        std::vector<unsigned char*> syndromeList;
        std::vector<const unsigned char*> syndromeInputs;
        std::vector<unsigned char*> rebuiltList;
        for (std::size_t k = 0; k < d; ++k) {
            syndromeList.push_back(syndromes.data() + k * width);
            syndromeInputs.push_back(syndromes.data() + k * width);
            rebuiltList.push_back(rebuilt.data() + k * width);
        }
        // Each good and each chosen recovery slice is read once in full: 10 good and 2 lost slices
        // of 4,096 bytes make 49,152.
        total = static_cast<std::int64_t>(set.sliceSize * (good.size() + d));
        const Gf16& field = Gf16::Get();
        for (std::uint64_t at = 0; at < set.sliceSize; at += width) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(width, set.sliceSize - at));
            for (std::size_t k = 0; k < d; ++k) {
                const RecoverySliceRef& slice = set.slices[rows[k]];
                const std::uint64_t offset = static_cast<std::uint64_t>(slice.offset) + at;
                errno = 0;
                if (!recoveryReader.Read(rows[k], offset, offset + size, syndromeList[k], size)) {
                    return Failed(RepairResult::ReadFailed, recoveryPaths[rows[k]], report);
                }
            }
            if (!step(static_cast<std::int64_t>(size * d))) {
                return RepairResult::Cancelled;
            }
            // Each syndrome: the recovery slice less what the good slices gave to it.
            for (std::size_t from = 0; from < good.size(); from += batch) {
                const std::size_t to = std::min(good.size(), from + batch);
                std::vector<const unsigned char*> inputList;
                for (std::size_t g = from; g < to; ++g) {
                    unsigned char* buffer = inputBuffer.data() + (g - from) * width;
                    const std::uint64_t offset = std::uint64_t{good[g].index} * set.sliceSize + at;
                    errno = 0;
                    // This reads the old file under its name, never the new one. The file's length
                    // goes along because a short last slice counts in the equations as filled up
                    // with zeros.
                    if (!inputs.Read(good[g].file, offset, set.files[good[g].file].length, buffer, size)) {
                        return Failed(RepairResult::ReadFailed, paths[good[g].file], report);
                    }
                    inputList.push_back(buffer);
                }
                MultiplyAccumulate(
                    syndromeList, inputList,
                    [&](std::size_t k, std::size_t b) {
                        // The same power as in the solved matrix. Because adding is subtracting,
                        // accumulating these products removes the good slices' share and leaves
                        // only that of the lost ones.
                        return field.PowerOfTwo(std::uint64_t{good[from + b].constantLog} *
                                                exponents[rows[k]]);
                    },
                    size, &pool);
                if (!step(static_cast<std::int64_t>(size * (to - from)))) {
                    return RepairResult::Cancelled;
                }
            }
            if (!keepGoing()) {
                return RepairResult::Cancelled;
            }
            // The multiplication adds to what is in its outputs, so the previous stripe's bytes
            // would otherwise be mixed into this one.
            std::memset(rebuilt.data(), 0, rebuilt.size());
            // Lost slice `j` is the sum of the syndromes, each times `factors[j][k]`.
            MultiplyAccumulate(
                rebuiltList, syndromeInputs, [&](std::size_t j, std::size_t k) { return factors[j][k]; },
                size, &pool);
            for (std::size_t j = 0; j < d; ++j) {
                const auto [f, i] = lostAt[j];
                if (!writing[f]) {
                    continue;
                }
                const std::uint64_t offset = std::uint64_t{i} * set.sliceSize + at;
                // The rest of a short last slice is filling and not file content. With a length of
                // 10, slices of 8 and stripes of 4, slice 1 writes 2 bytes at 8, and its second
                // stripe, at 12, is passed over.
                if (offset >= set.files[f].length) {
                    continue;
                }
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(size, set.files[f].length - offset));
                errno = 0;
                if (!outputs[f].WriteAt(rebuiltList[j], n, static_cast<std::int64_t>(offset))) {
                    return Failed(RepairResult::WriteFailed, request.folder / set.files[f].name, report);
                }
            }
        }
    }

    // Nothing gets a name unless every new file is the one described: the new files are read
    // again side by side.
    std::vector<std::size_t> written;
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (writing[f]) {
            written.push_back(f);
        }
    }
    // One char per file, because the checks run in parallel and the packed bits of a
    // `std::vector<bool>` would have threads writing to the same byte.
    std::vector<char> matches(written.size(), 0);
    // errno belongs to the thread that failed, so each task saves its own and the report below
    // puts it back.
    std::vector<int> reasons(written.size(), 0);
    pool.RunTicked(
        written.size(),
        [&](std::size_t k) {
            errno = 0;
            matches[k] = HasMd5(outputs[written[k]], set.files[written[k]], [&] {
                // The task asks the pool and not `keepGoing`, which changes `cancelled` without
                // any lock.
                pool.Tick();
                return !pool.Stopped();
            });
            reasons[k] = errno;
        },
        keepGoing);
    // Must come before the results are looked at: a check cut short also leaves `matches` at 0 and
    // would be reported as a mismatch.
    if (cancelled) {
        return RepairResult::Cancelled;
    }
    for (std::size_t k = 0; k < written.size(); ++k) {
        if (!matches[k]) {
            errno = reasons[k];
            return cancelled
                       ? RepairResult::Cancelled
                       : Failed(RepairResult::Mismatch, request.folder / set.files[written[k]].name, report);
        }
    }
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (!writing[f] || !request.mayRun || !request.mayRun(set.files[f].name, outputs[f].Descriptor())) {
            continue;
        }
        struct stat st {};
        // Each read bit is copied to the run bit two places lower: 0644 becomes 0755, and 0600
        // becomes 0700. The mask drops the file type, which is no part of a mode to be set. This
        // happens before the file has a name, so it appears with its final mode.
        if (::fstat(outputs[f].Descriptor(), &st) != 0 ||
            ::fchmod(outputs[f].Descriptor(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0) {
            return Failed(RepairResult::WriteFailed, request.folder / set.files[f].name, report);
        }
    }
    for (std::size_t f = 0; f < set.files.size(); ++f) {
        if (!writing[f]) {
            continue;
        }
        const FileCheck& file = check.files[f];
        // A missing file's name only while it is free, a damaged file only while its name still
        // holds the file that was checked.
        const std::optional<FileIdentity> checked = file.state == FileCheck::State::Missing
                                                        ? std::nullopt
                                                        : std::optional<FileIdentity>(file.identity);
        errno = 0;
        const PlaceResult placed = outputs[f].Place(set.files[f].name, checked, true);
        if (placed != PlaceResult::Yes) {
            // A name found taken is said as the system says it, whatever the placing did since.
            if (placed == PlaceResult::NameTaken) {
                errno = EEXIST;
            }
            return Failed(RepairResult::WriteFailed, request.folder / set.files[f].name, report);
        }
        report.restored.push_back(f);
    }
    return RepairResult::Repaired;
}

}  // namespace zarnik::recovery
