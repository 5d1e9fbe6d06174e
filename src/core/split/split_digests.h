// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/format/checksum_file.h"
#include "core/format/sha256.h"

namespace zarnik {

// The SHA-256 digests of a split, taken from the bytes as they pass: every portion's bytes
// on the writing thread, and the source's data on a second thread, so that the two hashes
// run side by side. The source's data travels in a few buffers of fixed size that this
// object lends out; memory stays bounded whatever the file's size.
class SplitDigests {
public:
    explicit SplitDigests(std::size_t bufferSize);
    ~SplitDigests();
    SplitDigests(const SplitDigests&) = delete;
    SplitDigests& operator=(const SplitDigests&) = delete;

    // Bytes written to the open portion, in order.
    void AddPortionBytes(const void* data, std::size_t size) { m_portion.Update(data, size); }
    // The open portion is complete under the file name `name`.
    void EndPortion(std::string name);

    std::size_t BufferSize() const { return m_bufferSize; }
    // A buffer of BufferSize() bytes for the next piece of the source's data; waits while
    // every buffer is still being hashed.
    unsigned char* TakeBuffer();
    // Hands back a buffer from TakeBuffer whose first `size` bytes are the source's next
    // data. They are hashed on the second thread; the caller may go on reading the buffer
    // until it takes the next one.
    void AddSourceBuffer(unsigned char* buffer, std::size_t size);

    // Waits for the source's hash and gives the digests: one line per ended portion, and
    // the source's data under `originalName`.
    ChecksumList Finish(std::string originalName);

private:
    struct Piece {
        unsigned char* data;
        std::size_t size;
    };
    void HashSource();

    const std::size_t m_bufferSize;
    Sha256 m_portion;
    Sha256 m_source;
    ChecksumList m_list;

    std::vector<std::unique_ptr<unsigned char[]>> m_buffers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<unsigned char*> m_free;
    std::deque<Piece> m_queue;
    bool m_hashing = false;  // the second thread holds a piece
    bool m_stop = false;
    std::thread m_worker;
};

}  // namespace zarnik
