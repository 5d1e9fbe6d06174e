// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/io/file.h"
#include "core/io/spliced_copy.h"

namespace zarnik {

// Reads and writes underneath the cut rule move up to this much at a time; the cut itself
// is still decided in transfer blocks (split_cut.h).
inline constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

enum class CopyStatus { Ok, ReadFailed, WriteFailed };

// Copies `count` bytes of `in` from `offset` to the current position of `out`. Moves the pages
// through a pipe of its own in large aligned pieces (SplicedCopy) when it can, else uses the
// kernel's file-to-file copy, and falls back to `buffer` otherwise; a copy that
// fails is repeated through the buffer so that a read failure and a write failure are told
// apart. A source that ends early is a read failure.
class RangeCopier {
public:
    explicit RangeCopier(std::size_t bufferSize = kCopyChunk) : m_buffer(bufferSize) {}
    CopyStatus Copy(File& in, std::int64_t offset, File& out, std::int64_t count);

private:
    CopyStatus CopyBuffered(File& in, std::int64_t offset, File& out, std::int64_t count);
    std::vector<unsigned char> m_buffer;
    SplicedCopy m_splice;
    bool m_spliced = true;
    bool m_kernelCopy = true;
};

}  // namespace zarnik
