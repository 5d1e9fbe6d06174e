// SPDX-License-Identifier: MIT
#include "core/compare_engine.h"

#include <cstring>
#include <memory>

#include "core/cancel_signal.h"
#include "core/file.h"

namespace zarnik {
namespace {

// Both files are read in large blocks and compared with memcmp. The verdict is the same
// as for a comparison in small blocks: equal sizes are checked first, both files are read
// in step, and a block that differs is decided before any cancel is looked at. Progress
// and the cancel check come once per block.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// A signal cancels a comparison even when its caller gave no cancel check.
bool Cancelled(const CompareCallbacks& callbacks) {
    return CancelSignalled() || (callbacks.cancelled && callbacks.cancelled());
}

}  // namespace

const char* CompareResultKey(CompareResult result) {
    switch (result) {
        case CompareResult::Same:
            return "CompareSame";
        case CompareResult::Different:
            return "CompareDifferent";
        case CompareResult::CantOpen1:
            return "CompareCantOpen1";
        case CompareResult::CantOpen2:
            return "CompareCantOpen2";
        case CompareResult::CantRead1:
            return "CompareCantRead1";
        case CompareResult::CantRead2:
            return "CompareCantRead2";
        case CompareResult::Cancelled:
            return "Cancelled";
    }
    return "Cancelled";
}

CompareResult CompareFiles(const std::filesystem::path& first, const std::filesystem::path& second,
                           const CompareCallbacks& callbacks) {
    File a;
    if (!a.Open(first, File::Mode::Read)) {
        return CompareResult::CantOpen1;
    }
    File b;
    if (!b.Open(second, File::Mode::Read)) {
        return CompareResult::CantOpen2;
    }
    const std::int64_t size = a.Size();
    if (size < 0) {
        return CompareResult::CantRead1;
    }
    const std::int64_t sizeB = b.Size();
    if (sizeB < 0) {
        return CompareResult::CantRead2;
    }
    if (size != sizeB) {
        return CompareResult::Different;
    }
    if (callbacks.setMaximum) {
        callbacks.setMaximum(size);
    }

    const auto bufferA = std::make_unique<unsigned char[]>(kBlockSize);
    const auto bufferB = std::make_unique<unsigned char[]>(kBlockSize);
    std::int64_t position = 0;
    for (;;) {
        // ReadFull so that both files deliver the same counts whatever the system's short
        // reads: a count that differs means the files themselves differ.
        const std::int64_t countA = a.ReadFull(bufferA.get(), kBlockSize);
        if (countA < 0) {
            return CompareResult::CantRead1;
        }
        const std::int64_t countB = b.ReadFull(bufferB.get(), kBlockSize);
        if (countB < 0) {
            return CompareResult::CantRead2;
        }
        if (countA != countB) {
            return CompareResult::Different;
        }
        if (callbacks.progress) {
            // The first file's position: the block in hand has been read.
            callbacks.progress(position + countA);
        }
        if (std::memcmp(bufferA.get(), bufferB.get(), static_cast<std::size_t>(countA)) != 0) {
            return CompareResult::Different;
        }
        position += countA;
        if (countA < static_cast<std::int64_t>(kBlockSize)) {
            // A short block is the last; an empty one after a full block ends it too.
            break;
        }
        if (Cancelled(callbacks)) {
            return CompareResult::Cancelled;
        }
    }
    if (Cancelled(callbacks)) {
        return CompareResult::Cancelled;
    }
    return CompareResult::Same;
}

}  // namespace zarnik
