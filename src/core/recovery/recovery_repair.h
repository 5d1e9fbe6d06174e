// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/recovery/recovery_check.h"
#include "core/recovery/recovery_set.h"

namespace zarnik::recovery {

enum class RepairResult {
    Repaired,
    NothingToDo,  // every file is intact
    NotEnough,    // fewer usable recovery slices than slices to rebuild
    Cancelled,
    ReadFailed,
    WriteFailed,
    Mismatch,     // a rebuilt file does not have its described MD5: nothing was placed
    TooManyLost,  // more lost slices than one repair solves within its memory (kMaxLostSlices)
};

// The most lost slices one repair solves: its two matrices of that side take 32 MiB each.
inline constexpr std::uint32_t kMaxLostSlices = 4096;

struct RepairRequest {
    std::filesystem::path folder;
    // Whether the repair may write the protected file of this name (the portions of the set);
    // the others only take part in the arithmetic.
    std::function<bool(std::string_view name)> mayWrite;
    std::function<bool(std::int64_t done, std::int64_t total)> progress;
    // The mode a missing file of this name is made with (a damaged one keeps its own); 0644
    // when not given.
    std::function<mode_t(std::string_view name)> modeFor;
    // Whether the restored file of this name, whole and as described, may be run: it then gets
    // the run bit wherever its mode lets it be read. Never when not given.
    std::function<bool(std::string_view name, int descriptor)> mayRun;
    // The threads that multiply and check (0: one per usable core); the files are the same
    // whatever the number.
    int threads = 0;
};

struct RepairReport {
    std::vector<std::size_t> restored;  // indices in RecoverySet::files, written
    std::uint32_t needed = 0;           // slices to rebuild
    std::uint32_t usable = 0;           // recovery slices there were
    // After a failure: the file or folder it was about (a restored file by its name in the
    // folder, whether or not it got there) and the system's reason (errno; 0 when there was
    // none, as for a file that ends early or a rebuilt file that is not the one described).
    std::filesystem::path failedPath;
    int error = 0;
};

// Rebuilds the bad slices of `check` from the recovery slices and writes every damaged or
// missing file that may be written: each into a new unnamed file in the folder, which must
// have its described MD5 before any is given its name. A missing file's name is taken only
// while free; a damaged file is replaced only while its name still holds the file that was
// checked. When anything fails before the first name is given, every file stays as it was;
// a failure while names are given leaves the files named so far in `report.restored`.
RepairResult RepairProtectedFiles(const RecoverySet& set, const RecoveryCheck& check,
                                  const RepairRequest& request, RepairReport& report);

// Solves which combination of the recovery slices gives each lost slice: for the lost input
// slices `lost` (indices among all input slices) and the recovery exponents `exponents`,
// chooses rows and returns, for lost slice j, the factors of the chosen rows' syndromes.
// False when the chosen rows do not determine the lost slices.
// `keepGoing` is asked between rows; false stops (the result is then false).
bool SolveLostSlices(const std::vector<std::uint32_t>& lost, const std::vector<std::uint32_t>& exponents,
                     std::vector<std::size_t>& chosenRows, std::vector<std::vector<std::uint16_t>>& factors,
                     const std::function<bool()>& keepGoing = {});

}  // namespace zarnik::recovery
