// SPDX-License-Identifier: MIT
#include "core/split/split_digests.h"

namespace zarnik {
namespace {

// One buffer being read into, one being hashed and one waiting: the reads and the hash of
// the source's data never wait for each other while both keep pace.
constexpr int kSourceBuffers = 8;

}  // namespace

SplitDigests::SplitDigests(std::size_t bufferSize) : m_bufferSize(bufferSize > 0 ? bufferSize : 1) {
    for (int i = 0; i < kSourceBuffers; ++i) {
        m_buffers.push_back(std::make_unique_for_overwrite<unsigned char[]>(m_bufferSize));
        m_free.push_back(m_buffers.back().get());
    }
    m_worker = std::thread([this] { HashSource(); });
}

SplitDigests::~SplitDigests() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void SplitDigests::EndPortion(std::string name) {
    m_list.portions.push_back({m_portion.Final(), std::move(name)});
}

unsigned char* SplitDigests::TakeBuffer() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    unsigned char* buffer = m_free.back();
    m_free.pop_back();
    return buffer;
}

void SplitDigests::AddSourceBuffer(unsigned char* buffer, std::size_t size) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({buffer, size});
    }
    m_changed.notify_all();
}

void SplitDigests::HashSource() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // stopped
        }
        const Piece piece = m_queue.front();
        m_queue.pop_front();
        m_hashing = true;
        lock.unlock();
        m_source.Update(piece.data, piece.size);
        lock.lock();
        m_hashing = false;
        m_free.push_back(piece.data);
        m_changed.notify_all();
    }
}

ChecksumList SplitDigests::Finish(std::string originalName) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_hashing; });
    }
    // The second thread is idle and holds no piece: the source's hash is complete.
    m_list.original = ChecksumEntry{m_source.Final(), std::move(originalName)};
    return m_list;
}

}  // namespace zarnik
