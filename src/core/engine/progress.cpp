// SPDX-License-Identifier: MIT
#include "core/engine/progress.h"

namespace zarnik {
namespace {

// Integer division drops the fraction, so 1 of 3 gives 33.
std::int64_t Percent(std::int64_t count, std::int64_t total) {
    // ReportNothingDone passes zero totals, which must not reach a division.
    if (count == 0 || total <= 0) {
        return 0;
    }
    // Divide first for huge sizes so that count * 100 cannot overflow.
    if (count > INT64_MAX / 100) {
        // A total below 100 would make the divisor zero.
        return count / (total / 100 > 0 ? total / 100 : 1);
    }
    return count * 100 / total;
}

}  // namespace

void ReportPercent(EngineContext& ctx, std::int64_t done, std::int64_t total, std::int64_t portionDone,
                   std::int64_t portionTotal, std::int64_t portion) {
    WorkProgress& work = ctx.work;
    // Both scales replace whatever totals BeginWork set, while the phase stays.
    work.total = 100;
    work.portionTotal = 100;
    work.done = Percent(done, total);
    work.portionDone = Percent(portionDone, portionTotal);
    work.portion = portion;
    ctx.Report();
}

}  // namespace zarnik
