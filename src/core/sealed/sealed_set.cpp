// SPDX-License-Identifier: MIT
#include "core/sealed/sealed_set.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/format/format.h"

namespace zarnik::sealed {

// Starts a sealed set for writing, seals batches of chunks, and opens and reads such a set again.
// Begin must succeed before anything is sealed, since it fixes the header and derives the keys
// that later sealing uses. Reading mirrors this: opening the first portion fills an OpenedSet with
// header, keys and contents, and the portion reader then works from that set for each portion.
// Both sides build a chunk's position from where it stands, so they must count portions and chunks
// alike. Plain bytes reach the sink only after their whole batch has been authenticated.
SetSealer::Start SetSealer::Begin(const Password& password, const KdfCost& cost,
                                  const SealedContents& contents, std::uint32_t chunkSize) {
    if (password.Empty()) {
        return Start::EmptyPassword;
    }
    if (!SodiumReady()) {
        return Start::Unavailable;
    }
    m_header = SealedHeader{};
    m_header.cost = cost;
    m_header.chunkSize = chunkSize;
    // Salt and set id are drawn anew for each set, so two sets made with the same password differ
    // in both. They must be in the header before Derive receives it.
    FillRandom(m_header.salt.data(), m_header.salt.size());
    FillRandom(m_header.setId.data(), m_header.setId.size());
    const std::string plain = EncodeContents(contents);
    // Must be set before the header is encoded below. A name of 10 bytes gives 12 + 10 + 16 = 38;
    // the longest name gives 4124, so the cast loses nothing.
    m_header.contentsLength = static_cast<std::uint16_t>(plain.size() + kTagBytes);
    switch (m_keys.Derive(password, m_header)) {
        case SetKeys::Derivation::Ok:
            break;
        case SetKeys::Derivation::OutOfMemory:
            return Start::OutOfMemory;
        case SetKeys::Derivation::Unavailable:
            return Start::Unavailable;
    }
    // Needs the derived keys, and must come before encoding because the key check is part of the
    // header bytes.
    m_keys.KeyCheck(m_header.keyCheck.data());
    m_firstBytes = EncodeSealedHeader(m_header);
    // The contents are sealed together with the encoded header, and the append happens only after
    // the call has returned, so the call sees the header bytes alone. The reader passes the same
    // bytes to OpenContents; a header field changed after this point would no longer match.
    m_firstBytes += m_keys.SealContents(m_firstBytes, plain);
    return Start::Ok;
}

// Each task reads and writes at its chunk's own offsets, so tasks can run side by side as long as
// the caller's ranges do not overlap. The sealed range needs kTagBytes more than the chunk's plain
// size. `run` must not return before its tasks are done, because they refer to this call's locals.
void SealBatch(const SetSealer& sealer, const std::vector<BatchChunk>& chunks, const unsigned char* plain,
               unsigned char* sealed, const RunTasks& run) {
    const auto task = [&](std::size_t i) {
        const BatchChunk& chunk = chunks[i];
        sealer.Keys().SealChunk(sealer.Header(), chunk.position, plain + chunk.plainOffset, chunk.size,
                                sealed + chunk.sealedOffset);
    };
    if (run && chunks.size() > 1) {
        run(chunks.size(), task);
    } else {
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            task(i);
        }
    }
}

bool IsSealedFirstByte(unsigned char byte) {
    return byte == kSealedMarker;
}

// Reads from where the file stands and never seeks, so a header behind a stub works once the
// caller has placed the file there. On a failure `set` may already be partly filled; use it only
// after Ok.
OpenStatus OpenSealedFirstPortion(File& in, const Password* password, OpenedSet& set) {
    std::string head(kSealedHeaderBytes, '\0');
    const std::int64_t got = in.ReadFull(head.data(), head.size());
    // An empty file counts as not sealed, a failed read as damaged.
    if (got <= 0 || !IsSealedFirstByte(static_cast<unsigned char>(head[0]))) {
        return got < 0 ? OpenStatus::Damaged : OpenStatus::NotSealed;
    }
    // Cut to what was read, so that a file ending within the header is seen as truncated by the
    // decoder.
    head.resize(static_cast<std::size_t>(got));
    switch (DecodeSealedHeader(head, set.header)) {
        case SealedHeaderStatus::Ok:
            break;
        case SealedHeaderStatus::NotSealed:
            return OpenStatus::NotSealed;
        case SealedHeaderStatus::UnknownVersion:
            return OpenStatus::UnknownVersion;
        case SealedHeaderStatus::CostBeyondBounds:
            return OpenStatus::CostBeyondBounds;
        case SealedHeaderStatus::Truncated:
        case SealedHeaderStatus::BadField:
            return OpenStatus::Damaged;
    }
    // Bounded by DecodeSealedHeader: a few KiB at most.
    std::string sealedContents(set.header.contentsLength, '\0');
    // Read before the password is looked at: a file cut short within its contents is reported as
    // damaged even when no password was given.
    if (in.ReadFull(sealedContents.data(), sealedContents.size()) !=
        static_cast<std::int64_t>(sealedContents.size())) {
        return OpenStatus::Damaged;
    }
    if (password == nullptr) {
        return OpenStatus::NoPassword;
    }
    switch (set.keys.Derive(*password, set.header)) {
        case SetKeys::Derivation::Ok:
            break;
        case SetKeys::Derivation::OutOfMemory:
            return OpenStatus::OutOfMemory;
        case SetKeys::Derivation::Unavailable:
            return OpenStatus::CostBeyondBounds;
    }
    // The key check tells a wrong password apart from damage: once it matches, contents that fail
    // to open are reported as damaged.
    if (!set.keys.MatchHeader(set.header)) {
        return OpenStatus::WrongPassword;
    }
    std::string contents;
    // Takes the header bytes as read from the file, not a fresh encoding. The contents are decoded
    // only after they have been authenticated.
    if (!set.keys.OpenContents(head, sealedContents, contents) || !DecodeContents(contents, set.contents)) {
        return OpenStatus::Damaged;
    }
    // Counted from the header, not from the start of the file; ReadPortion adds the header's
    // offset. Contents of 38 bytes give 73 + 38 = 111.
    set.firstDataOffset = static_cast<std::int64_t>(kSealedHeaderBytes) + set.header.contentsLength;
    return OpenStatus::Ok;
}

// A batch size of 0 is raised to 1, since ReadPortion's loop would otherwise never advance. The
// buffers fit a full batch and are reused by each call, so one reader must not read two portions
// at once.
SealedPortionReader::SealedPortionReader(const OpenedSet& set, RunTasks run, std::size_t batchChunks)
    : m_set(set), m_run(std::move(run)), m_batchChunks(std::max<std::size_t>(batchChunks, 1)) {
    const std::size_t chunk = set.header.chunkSize;
    m_sealed.resize(m_batchChunks * (chunk + kTagBytes));
    m_plain.resize(m_batchChunks * chunk);
}

// Finds where the portion's chunks begin and end, then reads, authenticates and passes them on
// batch by batch. Batches that passed before a fault have already reached the sink, so the caller
// must be ready to discard them.
SealedPortionReader::Result SealedPortionReader::ReadPortion(
    File& file, std::uint64_t number, std::int64_t headerOffset, const ByteSink& sink,
    const std::function<bool(std::int64_t)>& keepGoing) {
    Result result;
    const std::int64_t size = file.Size();
    if (size < 0) {
        result.fault = PortionFault::Unreadable;
        return result;
    }
    std::int64_t begin = 0;
    if (number == 1) {
        begin = headerOffset + m_set.firstDataOffset;
    } else {
        std::string prefix(kPortionPrefixBytes, '\0');
        const std::int64_t got = file.Seek(0) ? file.ReadFull(prefix.data(), prefix.size()) : -1;
        if (got < 0) {
            result.fault = PortionFault::Unreadable;
            return result;
        }
        std::array<unsigned char, kSetIdBytes> setId{};
        std::uint64_t found = 0;
        // A file shorter than a prefix is cut to its real length here, so the decoder refuses it
        // and it counts as damaged.
        prefix.resize(static_cast<std::size_t>(got));
        if (!DecodePortionPrefix(prefix, setId, found)) {
            result.fault = PortionFault::Damaged;
            return result;
        }
        // Compared before the number, because a portion number says nothing about this set when it
        // comes from another one.
        if (setId != m_set.header.setId) {
            result.fault = PortionFault::Foreign;
            return result;
        }
        if (found != number) {
            result.fault = PortionFault::Misplaced;
            result.foundPortion = found;
            return result;
        }
        begin = static_cast<std::int64_t>(kPortionPrefixBytes);
    }
    // The set's last portion ends with the end marker; its last chunk must say so too.
    std::int64_t end = size;
    bool markedLast = false;
    // A portion too short for the marker skips this test, which keeps the seek from reaching back
    // before `begin`. LayoutOfChunks then judges the length, negative ones included.
    if (end - begin >= kEndMarkerLength) {
        char tail[kEndMarkerLength];
        if (!file.Seek(end - kEndMarkerLength) || file.ReadFull(tail, sizeof tail) != kEndMarkerLength) {
            result.fault = PortionFault::Unreadable;
            return result;
        }
        if (std::string_view(tail, sizeof tail) == kEndMarker) {
            markedLast = true;
            // The marker is not chunk data; left in, it would lengthen the last chunk and make it
            // fail.
            end -= kEndMarkerLength;
        }
    }
    ChunkLayout layout;
    // The seek back is needed because reading the tail moved the file. From here on the batches
    // are read in sequence without further seeks.
    if (!LayoutOfChunks(end - begin, m_set.header.chunkSize, layout) || !file.Seek(begin)) {
        result.fault = PortionFault::Damaged;
        return result;
    }
    const std::int64_t sealedChunk =
        std::int64_t{m_set.header.chunkSize} + static_cast<std::int64_t>(kTagBytes);
    std::vector<BatchChunk> batch;
    // One char for each chunk, not vector<bool>: tasks may write neighbouring entries at the same
    // time, and packed bits would share a byte.
    std::vector<char> passed;
    for (std::int64_t first = 0; first < layout.count;) {
        const std::int64_t count =
            std::min<std::int64_t>(layout.count - first, static_cast<std::int64_t>(m_batchChunks));
        batch.clear();
        std::size_t sealedBytes = 0;
        std::size_t plainBytes = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t index = first + k;
            const bool last = index == layout.count - 1;
            BatchChunk chunk;
            // Built from the chunk's place and the expected portion number, not from anything
            // stored beside the chunk. In a portion of 3 chunks with an end marker, only index 2
            // has both flags set; an end marker added or removed changes that position, and the
            // chunk no longer opens.
            chunk.position = {number, static_cast<std::uint64_t>(index), last, last && markedLast};
            const std::int64_t bytes = last ? layout.lastBytes : sealedChunk;
            chunk.size = static_cast<std::size_t>(bytes) - kTagBytes;
            chunk.sealedOffset = sealedBytes;
            chunk.plainOffset = plainBytes;
            sealedBytes += static_cast<std::size_t>(bytes);
            plainBytes += chunk.size;
            batch.push_back(chunk);
        }
        if (file.ReadFull(m_sealed.data(), sealedBytes) != static_cast<std::int64_t>(sealedBytes)) {
            // The file got shorter since its size was taken: cut short.
            result.fault = PortionFault::Damaged;
            return result;
        }
        // Starts as all failed, so a chunk counts as good only when its task has said so.
        passed.assign(batch.size(), 0);
        const auto task = [&](std::size_t i) {
            const BatchChunk& chunk = batch[i];
            passed[i] =
                m_set.keys.OpenChunk(m_set.header, chunk.position, m_sealed.data() + chunk.sealedOffset,
                                     chunk.size + kTagBytes, m_plain.data() + chunk.plainOffset)
                    ? 1
                    : 0;
        };
        if (m_run && batch.size() > 1) {
            // Has to return only when all tasks have finished, as `passed` and the plain bytes are
            // used right after it.
            m_run(batch.size(), task);
        } else {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                task(i);
            }
        }
        // Nothing of a batch goes on before every chunk of it has passed.
        if (std::find(passed.begin(), passed.end(), 0) != passed.end()) {
            result.fault = PortionFault::Damaged;
            return result;
        }
        // A portion holding a single empty chunk is still authenticated, but the sink is not
        // called for it.
        if (plainBytes > 0 && !sink(m_plain.data(), plainBytes)) {
            result.sinkStopped = true;
            return result;
        }
        first += count;
        // Receives the sealed bytes, tags included, so a caller can count progress in file bytes.
        // It is asked after the last batch too, and a refusal there also ends as cancelled.
        if (keepGoing && !keepGoing(static_cast<std::int64_t>(sealedBytes))) {
            result.cancelled = true;
            return result;
        }
    }
    // Set only once every chunk has passed; a result with a fault, a stopped sink or a
    // cancellation does not carry the marker's finding.
    result.lastOfSet = markedLast;
    return result;
}

}  // namespace zarnik::sealed
