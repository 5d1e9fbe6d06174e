// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "core/io/file.h"
#include "core/io/worker_pool.h"
#include "core/recovery/md5.h"
#include "core/recovery/par2_packets.h"

namespace zarnik::recovery {

// The memory the stripes of one recovery job may take: a job works on a stripe of every slice
// at a time, so that memory stays the same whatever the size of the set.
inline constexpr std::size_t kStripeMemory = std::size_t{64} << 20;

// The width of a stripe when `buffers` stripes must be in memory at once: a multiple of 64
// bytes, at most the slice size rounded up to 64, at least 64.
std::size_t StripeWidth(std::uint64_t sliceSize, std::size_t buffers);

// Reads pieces of the input files by position, zero bytes standing for whatever lies past a
// file's length: a slice that runs off the end of its file is filled with zeros. Keeps a few
// files open at a time.
class InputReader {
public:
    explicit InputReader(std::vector<std::filesystem::path> paths) : m_paths(std::move(paths)) {}
    // `size` bytes of file `index` from `offset`, of which those at or past `length` are
    // zero. False when the file cannot be opened or read.
    bool Read(std::size_t index, std::uint64_t offset, std::uint64_t length, unsigned char* out,
              std::size_t size);

private:
    File* Open(std::size_t index);
    std::vector<std::filesystem::path> m_paths;
    std::map<std::size_t, File> m_open;
};

// The checksums of a file's slices and of the whole file, from its bytes in order: the last
// slice is padded with zeros to the slice size.
class SliceHasher {
public:
    explicit SliceHasher(std::uint64_t sliceSize) : m_sliceSize(sliceSize) {}
    void Add(const unsigned char* data, std::size_t size) {
        AddWhole(data, size);
        AddSlices(data, size);
    }
    // The two halves of Add, which touch nothing in common: the whole file's MD5, and the
    // slices' MD5 and CRC. Two threads may run them side by side on the same bytes.
    void AddWhole(const unsigned char* data, std::size_t size) { m_whole.Update(data, size); }
    void AddSlices(const unsigned char* data, std::size_t size);
    // Ends the file (pads its last slice). `keepGoing` is asked at every mebibyte of padding;
    // false stops, and Finish returns false with the checksums left unfinished.
    bool Finish(const std::function<bool()>& keepGoing = {});
    const std::vector<SliceCheck>& Slices() const { return m_slices; }
    const Md5Digest& FileMd5() const { return m_fileMd5; }

private:
    void EndSlice();
    std::uint64_t m_sliceSize;
    Md5 m_whole;
    Md5 m_slice;
    std::uint32_t m_crc = 0;
    std::uint64_t m_inSlice = 0;
    std::vector<SliceCheck> m_slices;
    Md5Digest m_fileMd5{};
};

// Input bytes on their way to their file's checksums.
struct HashPiece {
    SliceHasher* hasher;
    const unsigned char* data;
    std::size_t size;
};

// outputs[r] ^= sum over b of factor(r, b) * inputs[b], each region `bytes` bytes (an even
// count; the regions start on 64-byte boundaries), in blocks that stay in a core's cache, the
// blocks shared out among the pool's threads (on the calling thread without one).
void MultiplyAccumulate(const std::vector<unsigned char*>& outputs,
                        const std::vector<const unsigned char*>& inputs,
                        const std::function<std::uint16_t(std::size_t, std::size_t)>& factor,
                        std::size_t bytes, WorkerPool* pool = nullptr);

// MultiplyAccumulate, with `pieces` hashed in order by the same threads meanwhile: each file's
// MD5 and its slices' MD5 and CRC are tasks of their own, side by side with those of the
// other files and the products. Nothing writes the pieces' bytes meanwhile.
void HashAndMultiply(const std::vector<HashPiece>& pieces, const std::vector<unsigned char*>& outputs,
                     const std::vector<const unsigned char*>& inputs,
                     const std::function<std::uint16_t(std::size_t, std::size_t)>& factor, std::size_t bytes,
                     WorkerPool* pool);

}  // namespace zarnik::recovery
