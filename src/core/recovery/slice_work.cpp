// SPDX-License-Identifier: MIT
#include "core/recovery/slice_work.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/recovery/gf16.h"

namespace zarnik::recovery {
namespace {

constexpr std::size_t kMaxOpenFiles = 64;

}  // namespace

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
    if (m_open.size() >= kMaxOpenFiles) {
        m_open.erase(m_open.begin());
    }
    File file;
    if (index >= m_paths.size() || !file.Open(m_paths[index], File::Mode::Read)) {
        return nullptr;
    }
    return &m_open.emplace(index, std::move(file)).first->second;
}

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
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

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

void HashBeside(const std::vector<HashPiece>& pieces, const std::function<void()>& work) {
    const auto whole = [&] {
        for (const HashPiece& piece : pieces) {
            piece.hasher->AddWhole(piece.data, piece.size);
        }
    };
    const auto sliced = [&] {
        for (const HashPiece& piece : pieces) {
            piece.hasher->AddSlices(piece.data, piece.size);
        }
    };
    if (pieces.empty()) {
        work();
        return;
    }
    std::vector<std::thread> helpers;
    try {
        helpers.emplace_back(whole);
        helpers.emplace_back(sliced);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (helpers.size() < 1) {
        whole();
    }
    if (helpers.size() < 2) {
        sliced();
    }
}

void MultiplyAccumulate(const std::vector<unsigned char*>& outputs,
                        const std::vector<const unsigned char*>& inputs,
                        const std::function<std::uint16_t(std::size_t, std::size_t)>& factor,
                        std::size_t bytes) {
    const Gf16& field = Gf16::Get();
    auto work = [&](std::size_t from, std::size_t to) {
        for (std::size_t r = from; r < to; ++r) {
            for (std::size_t b = 0; b < inputs.size(); ++b) {
                field.MultiplyAdd(inputs[b], outputs[r], factor(r, b), bytes);
            }
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // A thread is worth starting only for a fair amount of work.
    const std::size_t threads = std::min<std::size_t>(
        {cores, outputs.size(), 1 + outputs.size() * inputs.size() * bytes / (1 << 20)});
    if (threads <= 1) {
        work(0, outputs.size());
        return;
    }
    std::vector<std::thread> helpers;
    const std::size_t share = (outputs.size() + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = std::min(outputs.size(), t * share);
        const std::size_t to = std::min(outputs.size(), from + share);
        helpers.emplace_back(work, from, to);
    }
    work(0, std::min(outputs.size(), share));
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace zarnik::recovery
