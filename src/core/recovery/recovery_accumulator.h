// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/recovery/gf16.h"
#include "core/recovery/recovery_layout.h"
#include "core/recovery/recovery_volumes.h"
#include "core/recovery/recovery_writer.h"
#include "core/recovery/slice_work.h"

namespace zarnik::recovery {

// The recovery data of a set made from its bytes as they are written, without reading any file
// again. Possible when every file's name, length and first bytes are known before the first
// byte (they fix the order of the slices and so every slice's constant), and when the recovery
// slices fit in memory whole. Each file's bytes are then taken in order, the files in any
// order and on any threads; the files come out the same as WriteRecoveryFiles makes them
// from the finished files.
class RecoveryAccumulator {
public:
    struct Input {
        std::string name;
        std::uint64_t length = 0;
        Md5Digest md5First16k{};
    };

    // The memory the recovery slices may take; a set that needs more is read again instead.
    static constexpr std::size_t kMemory = kStripeMemory;

    // Lays the set out from `inputs`, in the order of request.names. False when the bytes
    // cannot be taken in one pass (or the set cannot have recovery data): the caller then
    // leaves it to WriteRecoveryFiles.
    bool Start(const RecoveryWriteRequest& request, const std::vector<Input>& inputs);
    // The next `size` bytes of file `file`. One file's bytes come one call after another;
    // different files' calls may run side by side.
    void Add(std::size_t file, const unsigned char* data, std::size_t size);
    // Every byte of every file has been added.
    bool Complete() const { return m_complete.load() == m_files.size(); }
    // Writes the recovery files as WriteRecoveryFiles would (request.folder, base, mode,
    // place); only once Complete.
    RecoveryWriteResult Write(const RecoveryWriteRequest& request, RecoveryWriteReport& report);

    // For files whose bytes can be given again from their start, however large the recovery
    // data: Start's layout, without its memory limit, and a window of the recovery slices at a
    // time, as many as fit `memory` (one at least). Every file's bytes are given once for
    // each window; the checksums are taken the first time.
    bool StartInWindows(const RecoveryWriteRequest& request, const std::vector<Input>& inputs,
                        std::size_t memory = kMemory);
    // Writes the window's recovery files, or their part, file by file (WriteInTurn): the index
    // file and the description with the first window. Only once Complete. The names of the
    // files placed are added to report.files.
    RecoveryWriteResult WriteWindow(const RecoveryWriteRequest& request, RecoveryWriteReport& report);
    // Moves on to the next window, when there is one: every file's bytes are then to be given
    // again.
    bool NextWindow();
    std::uint32_t Windows() const;

private:
    struct Stream {
        std::unique_ptr<SliceHasher> hasher;
        AlignedBuffer staging;  // bytes of the current piece of a slice, from its start
        std::size_t filled = 0;
        std::uint64_t received = 0;
    };
    void Flush(std::size_t file);
    bool Lay(const RecoveryWriteRequest& request, const std::vector<Input>& inputs);
    void BeginWindow();

    std::vector<InputFile> m_files;
    RecoveryLayout m_layout;
    RecoveryWriteReport m_report;
    std::vector<std::uint32_t> m_firstSlice;  // each file's first input slice
    std::vector<Stream> m_streams;
    std::size_t m_piece = 0;  // bytes multiplied in at a time, a multiple of 64
    std::size_t m_row = 0;    // a recovery slice's room in m_outputs
    AlignedBuffer m_outputs;
    std::unique_ptr<std::mutex[]> m_rowLocks;  // one for each recovery slice of the window
    std::atomic<std::size_t> m_complete{0};
    // The recovery slices m_outputs holds: [m_windowFirst, m_windowFirst + m_windowCount).
    std::uint32_t m_windowFirst = 0;
    std::uint32_t m_windowCount = 0;
    std::uint32_t m_windowSize = 0;
    // Taken with the first window, for those after it.
    std::string m_description;
    Md5Digest m_setId{};
    RecoveryVolumes m_volumes;
};

}  // namespace zarnik::recovery
