// SPDX-License-Identifier: MIT
#include "core/io/cancel_signal.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace zarnik {
namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void OnCancelSignal(int signal) {
    if (g_signalled != 0) {
        // Asked twice: the person wants out now, whatever is left behind.
        ::_exit(128 + signal);
    }
    g_signalled = 1;
}

}  // namespace

void CatchCancelSignals() {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool CancelSignalled() {
    return g_signalled != 0;
}

}  // namespace zarnik
