/*
 * Checks that startSignalFreeThread runs its function on a thread with SIGTERM and SIGINT blocked,
 * while the starting thread's mask stays as it was.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include "common/concurrency/signal_free_thread.h"

namespace orvel {
namespace {

// With a null new set, pthread_sigmask only reads the calling thread's current mask.
bool blockedHere(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(SignalFreeThread, BlocksEverySignalOnTheNewThreadOnly) {
    // This must hold first, or the check after join would prove nothing.
    ASSERT_FALSE(blockedHere(SIGTERM));
    bool termBlocked = false, intBlocked = false;
    startSignalFreeThread([&](std::stop_token) {
        termBlocked = blockedHere(SIGTERM);
        intBlocked = blockedHere(SIGINT);
    }).join();
    EXPECT_TRUE(termBlocked);
    EXPECT_TRUE(intBlocked);
    EXPECT_FALSE(blockedHere(SIGTERM)) << "the starting thread's mask is as it was";
}

}  // namespace
}  // namespace orvel
