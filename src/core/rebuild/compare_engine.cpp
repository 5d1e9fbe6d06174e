// SPDX-License-Identifier: MIT
#include "core/rebuild/compare_engine.h"

#include <cstring>
#include <memory>

#include "core/io/cancel_signal.h"
#include "core/io/file.h"
#include "lang/text_fill.h"
#include "lang/translation_table.h"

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

// The offset of the first byte that differs in two blocks known to differ.
std::size_t FirstDifferentByte(const unsigned char* a, const unsigned char* b, std::size_t size) {
    std::size_t low = 0;
    // Halves the block while its first half is the same, so that memcmp does the long runs.
    while (size - low > 64) {
        const std::size_t half = (size - low) / 2;
        if (std::memcmp(a + low, b + low, half) == 0) {
            low += half;
        } else {
            size = low + half;
        }
    }
    while (low < size && a[low] == b[low]) {
        ++low;
    }
    return low;
}

}  // namespace

std::string FirstDifferenceText(const TranslationTable& table, std::int64_t firstDifference) {
    return Fill(table.Translate("CompareFirstDifference"), {std::to_string(firstDifference + 1)});
}

bool StreamCompare::Open(const std::filesystem::path& original) {
    if (!m_original.Open(original, File::Mode::Read)) {
        m_verdict = {CompareResult::CantOpen1, -1};
        m_decided = true;
        return false;
    }
    return true;
}

bool StreamCompare::Take(const unsigned char* data, std::size_t size) {
    if (m_decided) {
        return false;
    }
    if (size > m_capacity) {
        m_buffer = std::make_unique<unsigned char[]>(size);
        m_capacity = size;
    }
    const std::int64_t count = m_original.ReadFull(m_buffer.get(), size);
    if (count < 0) {
        m_verdict = {CompareResult::CantRead1, -1};
        m_decided = true;
        return false;
    }
    const auto have = static_cast<std::size_t>(count);
    const bool differ = std::memcmp(m_buffer.get(), data, have) != 0;
    if (differ || have < size) {
        // Either a byte differs, or the original ends within the block: where the bytes in
        // common stop being the same is the first difference.
        const std::size_t same = differ ? FirstDifferentByte(m_buffer.get(), data, have) : have;
        m_verdict = {CompareResult::Different, m_position + static_cast<std::int64_t>(same)};
        m_decided = true;
        return false;
    }
    m_position += count;
    return true;
}

CompareVerdict StreamCompare::Finish() {
    if (!m_decided) {
        unsigned char extra = 0;
        const std::int64_t count = m_original.ReadFull(&extra, 1);
        if (count < 0) {
            m_verdict = {CompareResult::CantRead1, -1};
        } else if (count > 0) {
            // The original goes on: its first byte beyond the data is the difference.
            m_verdict = {CompareResult::Different, m_position};
        }
        m_decided = true;
    }
    return m_verdict;
}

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
