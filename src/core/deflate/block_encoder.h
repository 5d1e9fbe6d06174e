// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarnik {

// True when this build deflates the blocks of a Fastest split with ISA-L (the build found
// the library); zlib's level 1 does it otherwise.
bool FastestBlocksUseIsal();

// The length of `size` bytes written as stored deflate blocks (at most 65,535 bytes each,
// 5 bytes of header apiece, at least one block).
std::size_t StoredDeflateSize(std::size_t size);

// Adler-32 of `size` bytes continued from `adler`, with the faster of the libraries at hand.
std::uint32_t Adler32(std::uint32_t adler, const unsigned char* data, std::size_t size);

// Compresses the blocks of a BlockDeflate stream, one at a time, on one worker's own state.
// A block is raw deflate primed with the bytes before it and ends on a byte boundary, so that
// the next block simply follows; the last one ends the deflate data. Each block comes out in
// the smallest of two forms: deflated (by zlib at the level, or by ISA-L's level 1 for the
// Fastest level when the build has it), or stored when deflate cannot make it smaller. Before
// zlib spends its time on a block, a quick level-1 trial of a few slices of it tells data
// that does not compress, which is then stored without being deflated. The bytes depend on
// the block, the bytes before it and the level only.
class BlockEncoder {
public:
    // `zlibLevel` as ZlibLevel gives it.
    explicit BlockEncoder(int zlibLevel);
    ~BlockEncoder();
    BlockEncoder(const BlockEncoder&) = delete;
    BlockEncoder& operator=(const BlockEncoder&) = delete;

    // Encodes input[dictionary, size) primed with input[0, dictionary) (at most the last 32 KiB
    // of it count) into out[0, produced); `out` grows as needed. False on a library failure or
    // once `stop` is set.
    bool Encode(const unsigned char* input, std::size_t dictionary, std::size_t size, bool last,
                std::vector<unsigned char>& out, std::size_t& produced, const std::atomic<bool>& stop);

private:
    struct State;

    bool LooksIncompressible(const unsigned char* input, std::size_t dictionary, std::size_t size);
    bool DeflateZlib(const unsigned char* input, std::size_t dictionary, std::size_t size, bool last,
                     std::vector<unsigned char>& out, std::size_t& produced, const std::atomic<bool>& stop);
    bool DeflateIsal(const unsigned char* input, std::size_t dictionary, std::size_t size, bool last,
                     std::vector<unsigned char>& out, std::size_t& produced, const std::atomic<bool>& stop);

    std::unique_ptr<State> m_state;
};

}  // namespace zarnik
