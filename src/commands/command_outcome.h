// SPDX-License-Identifier: MIT
#pragma once

namespace zarnik {

// How a command ended; every message about it has been shown.
enum class CommandOutcome {
    Done,       // the split or rebuild completed (a comparison was shown)
    Refused,    // a check before any work refused it
    Failed,     // it started and failed
    Cancelled,  // the person cancelled it
};

}  // namespace zarnik
