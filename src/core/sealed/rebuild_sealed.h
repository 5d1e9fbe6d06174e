// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/engine/engine_context.h"
#include "core/io/file.h"
#include "core/rebuild/rebuild_job.h"
#include "core/sealed/sealed_set.h"

namespace zarnik {

// Opens the sealed first portion of `job` (open, standing at its first byte) with `password`
// and fills the job's header from the sealed contents: the name (no folder), size and
// compression. False, with the message shown (no password, wrong password, a newer format, a
// cost beyond bounds, a damaged header), otherwise.
bool OpenSealedJob(EngineContext& ctx, RebuildJob& job, const sealed::Password* password);

// Whether the open file's byte at `offset` is the sealed marker; the file stands at `offset`
// afterwards.
bool StartsSealed(File& file, std::int64_t offset);

// Where the sealed header of an open first portion is: at its start, or for a self-rebuilding
// one behind its stub (found by the sizes of the stub data files in `stubFolder`). Empty when
// the portion is no sealed one; otherwise the file stands at the header.
std::optional<std::int64_t> SealedHeaderOffset(File& file, bool selfRebuilding,
                                               const std::filesystem::path& stubFolder);

// Reads every portion of a sealed set, authenticates each chunk before its bytes go on, and
// gives the plain data (inflated when the set is compressed) to the job's comparison or to
// `output` (none: the data is checked only, as a verify does). The first fault is shown,
// naming its portion. Nothing stays in a named output: the caller's output has no name until
// this has returned RebuildCompleted, and the set's end is authenticated before that.
RebuildOutcome RebuildSealed(EngineContext& ctx, RebuildJob& job, File output);

}  // namespace zarnik
