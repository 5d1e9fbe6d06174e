// SPDX-License-Identifier: MIT
#pragma once

namespace zarnik {

// The terminal's Cancel button: SIGINT, SIGTERM and SIGHUP set the process's cancel flag,
// which the engines read at their next read or write (through Host::CancelRequested, and the
// compare engine directly) and then stop and clean up as after Cancel. A second signal ends
// the program at once. The handlers do not restart interrupted calls, so a wait on the
// terminal (the next-disk prompt) ends too.
void CatchCancelSignals();
// True once one of the signals has arrived; it stays true until the process ends.
bool CancelSignalled();

}  // namespace zarnik
