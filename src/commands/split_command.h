#pragma once

#include <filesystem>

#include "commands/command_outcome.h"
#include "core/engine_context.h"
#include "core/split_request.h"

namespace zarnik {

// The split command: refuses what cannot work (no file chosen, a portion size below the
// smallest, a destination that does not exist or is read-only), runs the split driver and
// shows the message of its outcome. `request.source` empty means that no file was chosen.
// The temporary file the split leaves on record is removed whatever happened.
//
// With `request.checksumFile`, a completed split also gets NAME.sha256 beside its last
// portion, from the digests the driver took as the bytes passed. The file is written under a
// temporary name and renamed into place; a split that did not complete gets none, and one
// that cannot be written is error 31 and makes the outcome Failed.
//
// With `request.recovery`, the split is refused on free-space portions and removable drives
// (error 32), and a completed split then gets its recovery files beside the last portion
// (WriteSplitRecovery: errors 33 and 34 make the outcome Failed, Cancel makes it Cancelled).
CommandOutcome RunSplitCommand(const SplitRequest& request, EngineContext& ctx);

}  // namespace zarnik
