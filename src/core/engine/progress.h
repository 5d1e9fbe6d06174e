// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/engine/engine_context.h"

namespace zarnik {

// Reports the job on a scale of a hundred: the whole at `done` / `total`, the portion at
// `portionDone` / `portionTotal` (0 where nothing is done), with portion `portion` at hand.
void ReportPercent(EngineContext& ctx, std::int64_t done, std::int64_t total, std::int64_t portionDone,
                   std::int64_t portionTotal, std::int64_t portion);

// Reports a job back at its start: nothing done, no portion at hand.
inline void ReportNothingDone(EngineContext& ctx) {
    ReportPercent(ctx, 0, 0, 0, 0, 0);
}

}  // namespace zarnik
