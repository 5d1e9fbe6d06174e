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
CommandOutcome RunSplitCommand(const SplitRequest& request, EngineContext& ctx);

}  // namespace zarnik
