#include "common/concurrency/signal_free_thread.h"

#include <pthread.h>
#include <signal.h>

namespace orvel {
namespace {

// Every signal blocked on this thread for the scope's lifetime.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() noexcept {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace

std::jthread startSignalFreeThread(std::function<void(std::stop_token)> body) {
    // A new thread starts with the mask of the thread that creates it.
    const AllSignalsBlocked blocked;
    return std::jthread(std::move(body));
}

}  // namespace orvel
