// SPDX-License-Identifier: MIT
#include "commands/stray_portions.h"

#include "commands/messages.h"
#include "core/engine/progress.h"
#include "core/verify/verify_engine.h"

namespace zarnik {

// A portion after the end is either left from an older, longer set, or the set really is
// longer and the portion that ended it belongs to another set. Nothing in the portions tells
// which (a stored set has no check value of its own), so the rebuild is not used either way;
// the portions stay as they are, for the person to look at and move away.
bool NoStrayPortions(const RebuildJob& job, bool removable, EngineContext& ctx) {
    const PortionNumbers strays = StraysAfter(job.portionFolder, job.baseName, job.portionNumber, removable);
    if (strays.empty()) {
        return true;
    }
    // The rebuild is over before its verdict: no progress window stands behind the box.
    ctx.host.EndWork();
    ReportNothingDone(ctx);
    ShowMessage(ctx, CommandMessage::StrayPortions, PortionNumbersText(strays, ctx.text));
    return false;
}

}  // namespace zarnik
