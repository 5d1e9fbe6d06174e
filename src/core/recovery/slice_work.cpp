// SPDX-License-Identifier: MIT
#include "core/recovery/slice_work.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/recovery/gf16.h"

namespace zarnik::recovery {
namespace {

constexpr std::size_t kMaxOpenFiles = 64;
// The bytes of every output slice worked on at a time: a block of each output and of each
// input of a batch fit a core's second-level cache.
constexpr std::size_t kProductBlock = std::size_t{16} << 10;

}  // namespace

// Widths are multiples of 64, so the result can exceed the slice: 1000 bytes become 1024 when
// memory allows. However many buffers are asked for, each gets at least 64 bytes.
std::size_t StripeWidth(std::uint64_t sliceSize, std::size_t buffers) {
    const std::uint64_t slice64 = (sliceSize + 63) / 64 * 64;
    const std::size_t each = kStripeMemory / std::max<std::size_t>(buffers, 1) / 64 * 64;
    return static_cast<std::size_t>(std::max<std::uint64_t>(64, std::min<std::uint64_t>(slice64, each)));
}

File* InputReader::Open(std::size_t index) {
    const auto it = m_open.find(index);
    if (it != m_open.end()) {
        return &it->second;
    }
    // Drops whichever entry comes first in the map, not the one longest unused. A pointer returned
    // earlier may die here, so it must not be kept across calls.
    if (m_open.size() >= kMaxOpenFiles) {
        m_open.erase(m_open.begin());
    }
    File file;
    if (index >= m_paths.size() || !file.Open(m_paths[index], File::Mode::Read)) {
        return nullptr;
    }
    return &m_open.emplace(index, std::move(file)).first->second;
}

// Fills all of `out`, with zeros past the portion's end: length 2500, offset 2000 and size 1000
// give 500 bytes read and 500 zeros. A range wholly past the end succeeds without opening the
// file.
bool InputReader::Read(std::size_t index, std::uint64_t offset, std::uint64_t length, unsigned char* out,
                       std::size_t size) {
    std::size_t real = 0;
    if (offset < length) {
        real = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - offset));
    }
    std::memset(out + real, 0, size - real);
    if (real == 0) {
        return true;
    }
    File* file = Open(index);
    if (file == nullptr) {
        return false;
    }
    std::size_t done = 0;
    while (done < real) {
        const ssize_t n =
            ::pread(file->Descriptor(), out + done, real - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ends before `length`, which counts as a failed read.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Pieces may be cut anywhere: with 1000-byte slices, two pieces of 700 end the first slice 300
// bytes into the second piece and carry 400 over.
void SliceHasher::AddSlices(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, m_sliceSize - m_inSlice));
        m_slice.Update(data, n);
        m_crc = Crc32(m_crc, data, n);
        m_inSlice += n;
        data += n;
        size -= n;
        if (m_inSlice == m_sliceSize) {
            EndSlice();
        }
    }
}

bool SliceHasher::Finish(const std::function<bool()>& keepGoing) {
    if (m_inSlice > 0) {
        static constexpr std::size_t kPadStep = std::size_t{1} << 20;
        static constexpr unsigned char kZeros[1 << 16] = {};
        std::uint64_t sinceAsked = 0;
        while (m_inSlice < m_sliceSize) {
            if (sinceAsked >= kPadStep) {
                if (keepGoing && !keepGoing()) {
                    return false;
                }
                sinceAsked = 0;
            }
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof kZeros, m_sliceSize - m_inSlice));
            m_slice.Update(kZeros, n);
            m_crc = Crc32(m_crc, kZeros, n);
            m_inSlice += n;
            sinceAsked += n;
        }
        EndSlice();
    }
    m_fileMd5 = m_whole.Final();
    return true;
}

void SliceHasher::EndSlice() {
    m_slices.push_back({m_slice.Final(), m_crc});
    m_crc = 0;
    m_inSlice = 0;
}

void MultiplyAccumulate(const std::vector<unsigned char*>& outputs,
                        const std::vector<const unsigned char*>& inputs,
                        const std::function<std::uint16_t(std::size_t, std::size_t)>& factor,
                        std::size_t bytes, WorkerPool* pool) {
    HashAndMultiply({}, outputs, inputs, factor, bytes, pool);
}

void HashAndMultiply(const std::vector<HashPiece>& pieces, const std::vector<unsigned char*>& outputs,
                     const std::vector<const unsigned char*>& inputs,
                     const std::function<std::uint16_t(std::size_t, std::size_t)>& factor, std::size_t bytes,
                     WorkerPool* pool) {
    // Each file's pieces, in order: its whole MD5 is one task, its slices' MD5 and CRC
    // another. The tasks touch nothing in common and only read the pieces.
    std::vector<std::vector<const HashPiece*>> files;
    for (const HashPiece& piece : pieces) {
        const auto same = std::find_if(files.begin(), files.end(), [&](const auto& list) {
            return list.front()->hasher == piece.hasher;
        });
        if (same == files.end()) {
            files.push_back({&piece});
        } else {
            same->push_back(&piece);
        }
    }
    const auto hash = [&](std::size_t task) {
        for (const HashPiece* piece : files[task / 2]) {
            if (task % 2 == 0) {
                piece->hasher->AddWhole(piece->data, piece->size);
            } else {
                piece->hasher->AddSlices(piece->data, piece->size);
            }
        }
    };
    const std::size_t hashTasks = 2 * files.size();
    if (outputs.empty() || inputs.empty() || bytes == 0) {
        for (std::size_t i = 0; i < hashTasks; ++i) {
            hash(i);
        }
        return;
    }
    const Gf16& field = Gf16::Get();
    std::vector<std::uint16_t> factors(outputs.size() * inputs.size());
    for (std::size_t r = 0; r < outputs.size(); ++r) {
        for (std::size_t b = 0; b < inputs.size(); ++b) {
            factors[r * inputs.size() + b] = factor(r, b);
        }
    }
    // A block of every output takes every input in turn while it stays in the core's cache;
    // the blocks are independent, and XOR adds in any order: the result is the same however
    // they are shared out.
    const std::size_t blocks = (bytes + kProductBlock - 1) / kProductBlock;
    const auto block = [&](std::size_t index) {
        const std::size_t at = index * kProductBlock;
        const std::size_t n = std::min(kProductBlock, bytes - at);
        for (std::size_t r = 0; r < outputs.size(); ++r) {
            for (std::size_t b = 0; b < inputs.size(); ++b) {
                field.MultiplyAdd(inputs[b] + at, outputs[r] + at, factors[r * inputs.size() + b], n);
            }
        }
    };
    // The hashes, the longest tasks, are handed out first. Work of less than a fair amount
    // costs more to hand over than it saves.
    const auto task = [&](std::size_t index) { index < hashTasks ? hash(index) : block(index - hashTasks); };
    if (pool == nullptr || pool->Threads() <= 1 ||
        (hashTasks == 0 && outputs.size() * inputs.size() * bytes < (std::size_t{1} << 20))) {
        for (std::size_t i = 0; i < hashTasks + blocks; ++i) {
            task(i);
        }
        return;
    }
    pool->Run(hashTasks + blocks, task);
}

}  // namespace zarnik::recovery
