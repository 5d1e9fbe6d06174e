// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/recovery/pending_file.h"
#include "core/recovery/recovery_plan.h"

namespace zarnik::recovery {

// The creator packet's text of the files this program writes: its name and version.
std::string ProgramCreator();

struct RecoveryWriteRequest {
    std::filesystem::path folder;
    std::string base;                // portion base name, ending with a dot
    std::vector<std::string> names;  // the files to protect, in portion order, all in `folder`
    std::uint64_t maxFileSize = 0;   // no recovery file is larger: the portion size
    RecoveryAmount amount;
    mode_t mode = 0644;
    // Told the work done out of the total (bytes read); false stops the job.
    std::function<bool(std::int64_t done, std::int64_t total)> progress;
    // The threads that hash and multiply (0: one per usable core). The files are the same
    // whatever the number.
    int threads = 0;
    // Text of the creator packet.
    std::string creator = ProgramCreator();
    // Names a whole recovery file (`name` in `folder`) for a caller that keeps the rules of
    // its own set of files; without it a file under the name is replaced and the base's
    // stale recovery files are removed.
    using Placed = PlaceResult;
    std::function<Placed(PendingFile& file, const std::string& name)> place;
    // For files written one after another (RecoveryVolumes::WriteInTurn): makes room for
    // `name` of `size` bytes in `folder` before it is created, perhaps on another disk; false
    // when the person cancelled.
    std::function<bool(const std::string& name, std::uint64_t size)> roomFor;
};

enum class RecoveryWriteResult { Written, Cancelled, TooManyPortions, ReadFailed, WriteFailed, NameTaken };

struct RecoveryWriteReport {
    std::uint64_t sliceSize = 0;
    std::uint32_t slicesPerPortion = 0;  // slices of the largest portion
    std::uint32_t inputSlices = 0;
    std::uint32_t recoverySlices = 0;
    std::uint32_t slicesPerFile = 0;
    std::vector<std::string> files;  // the index file first, then the volumes
};

// Writes the recovery files of a set: base + "par2" (the description alone) and
// base + "volA+B.par2" volumes of recovery slices, each with the description again and none
// larger than maxFileSize. The files are made unnamed and named only once all are whole;
// existing recovery files of the base are replaced and stale ones removed. The portions are
// read after they are written: once when the recovery slices and one input slice fit the memory
// for stripes whole, else twice (the checksums in file order, then the recovery data stripe by
// stripe).
RecoveryWriteResult WriteRecoveryFiles(const RecoveryWriteRequest& request, RecoveryWriteReport& report);

}  // namespace zarnik::recovery
