#pragma once

#include <signal.h>

namespace orvel::host {

// For the mount's own background threads: the signals that stop the mount
// must reach the thread that serves it, whose wait libfuse lets them interrupt.
inline void blockStopSignalsOnThisThread() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, number);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
}

}  // namespace orvel::host
