// SPDX-License-Identifier: MIT
#include "commands/portion_size.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "commands/messages.h"
#include "core/format/format.h"
#include "core/split/split_cut.h"
#include "core/split/split_engine.h"

namespace zarnik {

std::optional<std::int64_t> MediaPortionSize(std::string_view name) {
    for (const MediaSize& size : kMediaSizes) {
        if (size.name == name) {
            return size.bytes;
        }
    }
    return std::nullopt;
}

std::int64_t CountPortions(std::int64_t dataSize, std::int64_t firstPortionBytes, std::int64_t portionSize,
                           std::int64_t stopAfter, CutWriter writer) {
    std::int64_t remaining = dataSize;
    std::int64_t room = portionSize - firstPortionBytes;
    std::int64_t count = 1;
    while (count <= stopAfter) {
        // With more than a portion and a block beyond the next one left, every portion between
        // takes exactly its room (DecideCut): those are counted without stepping through them.
        if (room == portionSize && remaining > 2 * portionSize + kTransferBlock) {
            const std::int64_t skip =
                std::min((remaining - portionSize - kTransferBlock - 1) / portionSize, stopAfter + 1 - count);
            remaining -= skip * portionSize;
            count += skip;
            continue;
        }
        const CutDecision cut = DecideCut(remaining, room, writer);
        if (cut.last) {
            return count;
        }
        remaining -= cut.take;
        room = portionSize;
        ++count;
    }
    return count;
}

std::int64_t CompressedStreamBound(std::int64_t size, std::int64_t blockSize) {
    // From zlib's deflateBound for the default window and memory level, plus the 2-byte
    // header and 4-byte check value, plus a flush marker and stored-block header per block.
    const std::int64_t blocks = size / std::max<std::int64_t>(blockSize, 1) + 1;
    return size + (size >> 12) + (size >> 14) + (size >> 25) + 13 + 6 + blocks * 16;
}

PartsPortionSize PortionSizeForParts(std::int64_t dataSize, std::int64_t firstPortionBytes,
                                     std::int64_t parts, std::int64_t largest, CutWriter writer) {
    PartsPortionSize result;
    if (parts < 2) {
        result.status = PartsPortionSize::Status::TooFew;
        return result;
    }
    // A split refuses portions larger than the file, and a first portion needs room for data.
    const std::int64_t low = std::max(kSmallestPortion, firstPortionBytes + 1);
    std::int64_t high = largest;
    const std::int64_t most =
        low <= high ? CountPortions(dataSize, firstPortionBytes, low, parts, writer) : 1;
    if (most < parts) {
        result.status = PartsPortionSize::Status::TooMany;
        result.most = most;
        return result;
    }
    // The count falls as the portions grow: the smallest size that makes no more than `parts`.
    std::int64_t lowSize = low;
    while (lowSize < high) {
        const std::int64_t middle = lowSize + (high - lowSize) / 2;
        if (CountPortions(dataSize, firstPortionBytes, middle, parts, writer) <= parts) {
            high = middle;
        } else {
            lowSize = middle + 1;
        }
    }
    result.portionSize = lowSize;
    result.most = CountPortions(dataSize, firstPortionBytes, lowSize, parts, writer);
    if (result.most != parts) {
        // No size gives exactly that many: the count jumps over it.
        result.status = PartsPortionSize::Status::TooMany;
    }
    return result;
}

bool ChoosePortionSizeForParts(SplitRequest& request, std::int64_t parts, EngineContext& ctx) {
    if (request.source.empty()) {
        return true;
    }
    if (parts < 2) {
        ShowMessage(ctx, CommandMessage::PartsTooFew);
        return false;
    }
    // The source is read by the split itself; a file that cannot be looked at is refused there.
    struct stat st {};
    if (::stat(request.source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        request.portionSize = kSmallestPortion;
        return true;
    }
    const std::int64_t dataSize = st.st_size;
    if (request.password != nullptr) {
        // A sealed set's portions hold whole chunks behind a prefix of their own.
        const std::int64_t stream =
            request.compressed
                ? CompressedStreamBound(dataSize, static_cast<std::int64_t>(request.deflateBlock))
                : dataSize;
        request.portionSize =
            std::max(kSmallestPortion,
                     sealed::SealedPortionSizeFor(
                         stream, parts, request.NamedSource().filename().native().size(), request.sealChunk));
        return true;
    }
    const std::int64_t headerLength = static_cast<std::int64_t>(
        MakeSplitHeader(StorablePath(request.source.string()), dataSize, request.compressed).size());
    // A compressed split's stream is not known before it is made: it is sized for the longest.
    const std::int64_t streamSize =
        request.compressed ? CompressedStreamBound(dataSize, static_cast<std::int64_t>(request.deflateBlock))
                           : dataSize;
    const PartsPortionSize size =
        PortionSizeForParts(streamSize, headerLength + ExpectedStubBytes(request, ctx), parts, dataSize,
                            request.compressed ? CutWriter::Compressed : CutWriter::Plain);
    switch (size.status) {
        case PartsPortionSize::Status::Ok:
            request.portionSize = size.portionSize;
            return true;
        case PartsPortionSize::Status::TooFew:
            ShowMessage(ctx, CommandMessage::PartsTooFew);
            return false;
        case PartsPortionSize::Status::TooMany:
            break;
    }
    ShowMessage(ctx, CommandMessage::PartsTooMany, std::to_string(size.most));
    return false;
}

}  // namespace zarnik
