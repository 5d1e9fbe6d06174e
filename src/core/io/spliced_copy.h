// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace zarnik {

// Copies file data to a regular file through a pipe of its own, in pieces that end on the
// output's multiples of half the pipe. The kernel's file-to-file copy writes an ext4 file in
// pieces of its small internal pipe, which end wherever the source's pages do; when the source
// and the output are not at the same place within a page (every portion after a header), the
// output's page cache is left in small pieces and the file reads back slower than one written
// in large aligned writes. These pieces are large and aligned whatever the source's offset.
// The plain split writes its portions this way. A stored set's rebuild keeps the kernel's own
// copy: through this pipe it wrote the file of a set just split at about half the speed.
class SplicedCopy {
public:
    enum class Status {
        Ok,           // `copied` bytes moved; fewer than asked only where the source ended
        Unsupported,  // nothing moved: these files (or this system) take another way
        ReadFailed,
        WriteFailed,
    };
    struct Outcome {
        Status status = Status::Ok;
        std::int64_t copied = 0;  // written to the output, whatever the status
    };

    SplicedCopy() = default;
    ~SplicedCopy();
    SplicedCopy(SplicedCopy&& other) noexcept;
    SplicedCopy& operator=(SplicedCopy&& other) noexcept;
    SplicedCopy(const SplicedCopy&) = delete;
    SplicedCopy& operator=(const SplicedCopy&) = delete;

    // Copies up to `count` bytes of `in` from `offset` to the current position of `out`, which
    // it leaves after the bytes written. After a failure the pipe is emptied: the next copy
    // starts clean.
    Outcome Copy(int in, std::int64_t offset, int out, std::int64_t count);

private:
    bool Open();
    void Close();
    int m_read = -1;
    int m_write = -1;
    std::int64_t m_step = 0;  // the aligned piece: half the pipe
    bool m_refused = false;   // no pipe of a useful size here: never asked again
};

}  // namespace zarnik
