// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "commands/command_outcome.h"
#include "core/engine/engine_context.h"
#include "core/split/split_request.h"

namespace zarnik {

// The split command: refuses what cannot work (no file chosen, a portion size below the
// smallest, a destination that does not exist or is read-only), runs the split driver and
// shows the message of its outcome. `request.source` empty means that no file was chosen.
// The temporary file the split leaves on record is removed whatever happened.
//
// The driver writes a set as one unit: one question about the older files under its names
// (portions, NAME.exe, NAME.sha256) before anything is written; a split that stops leaves none
// of its files; one that completes removes the older set's files it did not replace, and only
// then says so. With `request.checksumFile` that includes NAME.sha256 beside the last portion;
// one that cannot be written is error 31, shown here, and makes the outcome Failed.
//
// With `request.recovery`, the split is refused on free-space portions and removable drives
// (error 32); the recovery files are members of the set (RecoveryCompanion), written beside the
// last portion before success is announced. Errors 33 and 34 leave no file of the set and make
// the outcome Failed.
CommandOutcome RunSplitCommand(const SplitRequest& request, EngineContext& ctx);

}  // namespace zarnik
