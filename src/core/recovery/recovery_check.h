// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/recovery/pending_file.h"
#include "core/recovery/recovery_set.h"

namespace zarnik::recovery {

// What one protected file looks like against its description.
struct FileCheck {
    enum class State { Intact, Missing, Damaged };
    State state = State::Missing;
    std::vector<std::uint32_t> badSlices;  // indices in the file of slices that must be rebuilt
    FileIdentity identity;                 // of a damaged file as it was read
    mode_t mode = 0;                       // of a damaged file
};

struct RecoveryCheck {
    std::vector<FileCheck> files;  // one per RecoverySet::files, same order
    std::uint32_t badSlices = 0;
    std::uint32_t recoverySlices = 0;

    bool AllIntact() const;
    // Enough whole recovery slices for the slices to rebuild. The exponents a split writes run
    // from 0 without a gap, and with such a run any choice of lost slices can be solved; a set
    // that lost some recovery slices of the middle is checked for that in the repair itself.
    bool Repairable() const { return badSlices <= recoverySlices; }
};

// Reads every protected file (only regular files, only bare names, in `folder`) and holds its
// slices against their checksums. Slices that lie past a short file's end are bad; a file
// longer than described is damaged even when its slices are whole. `progress` is told the
// bytes read out of the total a few times a second; false stops (the result is then false).
// The files are read side by side on `threads` threads (0: one per usable core).
bool CheckProtectedFiles(const RecoverySet& set, const std::filesystem::path& folder, RecoveryCheck& check,
                         const std::function<bool(std::int64_t, std::int64_t)>& progress = {},
                         int threads = 0);

}  // namespace zarnik::recovery
