// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/deflate/deflate_stream.h"
#include "core/io/file.h"
#include "core/sealed/seal_format.h"
#include "core/sealed/set_keys.h"

// The sealing API: a split seals its set with SetSealer and SealBatch; a rebuild or a verify
// opens it with OpenSealedFirstPortion and reads it portion after portion with
// SealedPortionReader. Neither knows of windows, terminals or messages: faults come back as
// values that name the portion, and the commands say them.
namespace zarnik::sealed {

// The set a split seals: header, keys and the first portion's first bytes.
class SetSealer {
public:
    enum class Start { Ok, EmptyPassword, OutOfMemory, Unavailable };
    // A fresh random salt and set id, the key from `password` at `cost`, and the sealed
    // contents. `contents.name` must be a file name without a folder.
    Start Begin(const Password& password, const KdfCost& cost, const SealedContents& contents,
                std::uint32_t chunkSize = kDefaultChunk);

    // The readable header and the sealed contents: what the first portion starts with.
    const std::string& FirstBytes() const { return m_firstBytes; }
    // The prefix of later portion `portion`.
    std::string PortionPrefix(std::uint64_t portion) const {
        return EncodePortionPrefix(m_header.setId, portion);
    }
    const SealedHeader& Header() const { return m_header; }
    const SetKeys& Keys() const { return m_keys; }

private:
    SealedHeader m_header;
    SetKeys m_keys;
    std::string m_firstBytes;
};

// A chunk of a batch: where it stands and where its bytes are in the batch's buffers.
struct BatchChunk {
    ChunkPosition position;
    std::size_t plainOffset = 0;   // in the plain buffer
    std::size_t size = 0;          // plain bytes
    std::size_t sealedOffset = 0;  // in the sealed buffer (size + kTagBytes bytes there)
};
// Seals the chunks on the threads of `run` (which calls its task for 0 … count - 1, side by
// side) or, without it, on the caller's thread.
using RunTasks = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
void SealBatch(const SetSealer& sealer, const std::vector<BatchChunk>& chunks, const unsigned char* plain,
               unsigned char* sealed, const RunTasks& run);

// An opened sealed set: its header, keys and contents.
struct OpenedSet {
    SealedHeader header;
    SetKeys keys;
    SealedContents contents;
    // From the header's first byte to the first portion's first data chunk.
    std::int64_t firstDataOffset = 0;
};

enum class OpenStatus {
    Ok,
    NotSealed,         // the file at the header's place is not a sealed first portion
    NoPassword,        // sealed, and no password given
    WrongPassword,     // the key check fails
    UnknownVersion,    // a newer format, or a key derivation this reader does not know
    CostBeyondBounds,  // the header asks for more work or memory than a reader pays
    Damaged,           // the header is cut short or out of range, or the contents fail
    OutOfMemory,       // the key derivation's memory could not be had
};
// Reads the sealed header of the first portion `in` from its current position (its first
// byte), checks it before anything is sized by it, derives the key and opens the contents.
// The file then stands at the first data chunk.
OpenStatus OpenSealedFirstPortion(File& in, const Password* password, OpenedSet& set);
// Only the readable header, for lists and for what a verify can say without the password.
bool IsSealedFirstByte(unsigned char byte);

// What is wrong with a portion.
enum class PortionFault {
    None,
    Missing,     // no file under the portion's name
    Unreadable,  // the file could not be opened or read
    Damaged,     // a chunk fails, or the layout is none a writer makes: changed or cut short
    Foreign,     // the portion belongs to another set
    Misplaced,   // a portion of this set, but another one (`foundPortion`): moved or repeated
};

// Reads the portions of an opened set one after another, authenticates every chunk and gives
// the plain bytes of each chunk to `sink` only once it has passed. Batches of chunks are
// opened on the threads of `run`.
class SealedPortionReader {
public:
    SealedPortionReader(const OpenedSet& set, RunTasks run, std::size_t batchChunks);

    struct Result {
        PortionFault fault = PortionFault::None;
        std::uint64_t foundPortion = 0;  // Misplaced: the portion it is
        bool lastOfSet = false;          // the portion holds the set's last chunk
        bool sinkStopped = false;        // the sink said false
        bool cancelled = false;          // `keepGoing` said false
    };
    // Reads portion `number` from `file` (the first portion from set.firstDataOffset past
    // `headerOffset`, a later one from its start). `keepGoing` is asked between batches.
    Result ReadPortion(File& file, std::uint64_t number, std::int64_t headerOffset, const ByteSink& sink,
                       const std::function<bool(std::int64_t)>& keepGoing);

private:
    const OpenedSet& m_set;
    RunTasks m_run;
    std::size_t m_batchChunks;
    std::vector<unsigned char> m_sealed;
    std::vector<unsigned char> m_plain;
};

}  // namespace zarnik::sealed
