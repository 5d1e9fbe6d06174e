// SPDX-License-Identifier: MIT
#include "core/recovery/recovery_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/file.h"
#include "core/recovery/slice_work.h"

namespace zarnik::recovery {
namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;

}  // namespace

bool RecoveryCheck::AllIntact() const {
    return std::all_of(files.begin(), files.end(),
                       [](const FileCheck& file) { return file.state == FileCheck::State::Intact; });
}

bool CheckProtectedFiles(const RecoverySet& set, const std::filesystem::path& folder, RecoveryCheck& check,
                         const std::function<bool(std::int64_t, std::int64_t)>& progress) {
    check = {};
    check.recoverySlices = static_cast<std::uint32_t>(set.slices.size());
    std::int64_t total = 0;
    for (const ProtectedFile& file : set.files) {
        total += static_cast<std::int64_t>(std::min<std::uint64_t>(file.length, std::uint64_t{1} << 62));
    }
    std::int64_t done = 0;
    std::vector<unsigned char> buffer(kReadChunk);
    for (const ProtectedFile& file : set.files) {
        FileCheck result;
        File in;
        const std::uint64_t slices = file.slices.size();
        auto allBad = [&] {
            result.badSlices.resize(slices);
            for (std::uint32_t i = 0; i < slices; ++i) {
                result.badSlices[i] = i;
            }
        };
        if (!IsBareName(file.name) || !in.Open(folder / file.name, File::Mode::Read)) {
            const bool missing = !IsBareName(file.name) || in.Error() == ENOENT || in.Error() == ENOTDIR;
            result.state = missing ? FileCheck::State::Missing : FileCheck::State::Damaged;
            allBad();
            check.files.push_back(std::move(result));
            continue;
        }
        struct stat st {};
        if (::fstat(in.Descriptor(), &st) == 0) {
            result.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
            result.mode = st.st_mode & 0777;
        }
        const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int64_t>(in.Size(), 0));
        const std::uint64_t readable = std::min(size, file.length);
        SliceHasher hasher(set.sliceSize);
        std::uint64_t left = readable;
        bool readOk = true;
        while (left > 0 && readOk) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            readOk = in.ReadFull(buffer.data(), want) == static_cast<std::int64_t>(want);
            if (readOk) {
                hasher.Add(buffer.data(), want);
                left -= want;
                done += static_cast<std::int64_t>(want);
                if (progress && !progress(done, total)) {
                    return false;
                }
            }
        }
        // A short last slice is padded to the slice size: as much work as reading it.
        if (!hasher.Finish([&] { return !progress || progress(done, total); })) {
            return false;
        }
        if (!readOk) {
            result.state = FileCheck::State::Damaged;
            allBad();
        } else if (size == file.length && hasher.FileMd5() == file.md5) {
            result.state = FileCheck::State::Intact;
        } else {
            result.state = FileCheck::State::Damaged;
            const std::vector<SliceCheck>& found = hasher.Slices();
            for (std::uint32_t i = 0; i < slices; ++i) {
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
        check.files.push_back(std::move(result));
    }
    for (const FileCheck& file : check.files) {
        check.badSlices += static_cast<std::uint32_t>(file.badSlices.size());
    }
    return true;
}

}  // namespace zarnik::recovery
