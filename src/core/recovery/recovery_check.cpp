// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/io/file.h"
#include "core/io/worker_pool.h"
#include "core/recovery/slice_work.h"

namespace zarnik::recovery {
namespace {

// Holds protected files against their descriptions and lists the slices that would have to be
// rebuilt. CheckProtectedFiles gives each pool job one file index, and CheckOne reads that file in
// order through a SliceHasher before comparing length, file MD5 and slice checksums. The jobs
// share the done counter and the pool, while each result goes to its own element of check.files,
// sized before the pool starts. A false from the progress callback stops the jobs, and the partial
// results are then dropped.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// One file's check, a tick at every mebibyte read or padded; a stop ends it early (its result
// is then of no use).
FileCheck CheckOne(const RecoverySet& set, const ProtectedFile& file, const std::filesystem::path& folder,
                   std::atomic<std::int64_t>& done, WorkerPool& pool) {
    FileCheck result;
    File in;
    const std::uint64_t slices = file.slices.size();
    auto allBad = [&] {
        result.badSlices.resize(slices);
        for (std::uint32_t i = 0; i < slices; ++i) {
            result.badSlices[i] = i;
        }
    };
    // The name is tested before it is joined, because operator/ with an absolute name would drop
    // the folder. Other open errors than the two below mean the file may well be there, so it
    // counts as Damaged.
    if (!IsBareName(file.name) || !in.Open(folder / file.name, File::Mode::Read)) {
        const bool missing = !IsBareName(file.name) || in.Error() == ENOENT || in.Error() == ENOTDIR;
        result.state = missing ? FileCheck::State::Missing : FileCheck::State::Damaged;
        allBad();
        return result;
    }
    struct stat st {};
    if (::fstat(in.Descriptor(), &st) == 0) {
        result.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        result.mode = st.st_mode & 0777;
    }
    // A negative size becomes 0 here; cast as it is, it would turn into a huge unsigned length.
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(in.Size(), 0));
    // Bytes past the described length are not read. With length 10 and size 12 the ten bytes may
    // all match, and the size comparison below still makes the file Damaged, perhaps with no bad
    // slice.
    const std::uint64_t readable = std::min(size, file.length);
    std::vector<unsigned char> buffer(kReadChunk);
    SliceHasher hasher(set.sliceSize);
    std::uint64_t left = readable;
    bool readOk = true;
    while (left > 0 && readOk) {
        if (pool.Stopped()) {
            return result;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        readOk = in.ReadFull(buffer.data(), want) == static_cast<std::int64_t>(want);
        if (readOk) {
            hasher.Add(buffer.data(), want);
            left -= want;
            done += static_cast<std::int64_t>(want);
            pool.Tick();
        }
    }
    // A short last slice is padded to the slice size: as much work as reading it.
    if (!hasher.Finish([&] {
            pool.Tick();
            return !pool.Stopped();
        })) {
        return result;
    }
    // After a failed read the hasher holds only part of the file, so no slice is judged from it.
    if (!readOk) {
        result.state = FileCheck::State::Damaged;
        allBad();
    } else if (size == file.length && hasher.FileMd5() == file.md5) {
        result.state = FileCheck::State::Intact;
    } else {
        result.state = FileCheck::State::Damaged;
        const std::vector<SliceCheck>& found = hasher.Slices();
        for (std::uint32_t i = 0; i < slices; ++i) {
            // The end of slice i, cut to the file's length: with slices of 100 and a length of
            // 250, slice 2 ends at 250. At a size of 240 it is bad whatever its checksums say,
            // since the padding could stand in for lost bytes.
            const std::uint64_t end =
                std::min<std::uint64_t>((i + std::uint64_t{1}) * set.sliceSize, file.length);
            const bool whole = end <= size && i < found.size() && found[i].md5 == file.slices[i].md5 &&
                               found[i].crc == file.slices[i].crc;
            if (!whole) {
                result.badSlices.push_back(i);
            }
        }
        // Every slice matches but the file as a whole does not: the description contradicts
        // itself, and no slice of the file can be trusted.
        if (result.badSlices.empty() && size == file.length) {
            allBad();
        }
    }
    return result;
}

}  // namespace

// An empty list also gives true, and a stopped check leaves the list empty, so the result of
// CheckProtectedFiles has to be looked at first.
bool RecoveryCheck::AllIntact() const {
    return std::all_of(files.begin(), files.end(),
                       [](const FileCheck& file) { return file.state == FileCheck::State::Intact; });
}

bool CheckProtectedFiles(const RecoverySet& set, const std::filesystem::path& folder, RecoveryCheck& check,
                         const std::function<bool(std::int64_t, std::int64_t)>& progress, int threads) {
    check = {};
    check.recoverySlices = static_cast<std::uint32_t>(set.slices.size());
    std::int64_t total = 0;
    for (const ProtectedFile& file : set.files) {
        // The cap keeps a huge described length positive after the cast. Missing files count here
        // but add nothing to done, so done can end below the total.
        total += static_cast<std::int64_t>(std::min<std::uint64_t>(file.length, std::uint64_t{1} << 62));
    }
    // The files side by side, each read in order by one thread; the progress is shown here.
    std::atomic<std::int64_t> done{0};
    check.files.resize(set.files.size());
    // No more threads than files; the cap of 1024 also keeps the file count within int.
    WorkerPool pool(std::min<int>(WorkerThreads(threads),
                                  static_cast<int>(std::min<std::size_t>(set.files.size(), 1024))));
    const bool whole = pool.RunTicked(
        set.files.size(),
        [&](std::size_t index) {
            if (!pool.Stopped()) {
                check.files[index] = CheckOne(set, set.files[index], folder, done, pool);
            }
        },
        [&] { return !progress || progress(done.load(), total); });
    if (!whole) {
        check.files.clear();
        return false;
    }
    for (const FileCheck& file : check.files) {
        check.badSlices += static_cast<std::uint32_t>(file.badSlices.size());
    }
    return true;
}

}  // namespace zarnik::recovery
