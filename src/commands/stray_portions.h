// SPDX-License-Identifier: MIT
#pragma once

#include "core/engine/engine_context.h"
#include "core/rebuild/rebuild_job.h"

namespace zarnik {

// After a transfer that ended at the portion holding the end marker (job.portionNumber): true
// when no portion of the set is numbered after it; otherwise shows error 22 with their
// numbers, as a verify names them, and the rebuilt data must not be used.
bool NoStrayPortions(const RebuildJob& job, bool removable, EngineContext& ctx);

}  // namespace zarnik
