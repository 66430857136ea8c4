/*
 * Holds each thread's current stop token; a scope swaps its token in and restores the old one on
 * exit, so scopes must nest in stack order.
 */
#include "common/concurrency/cancellation.h"

#include <utility>

namespace orvel {
namespace {
// Default-constructed, it has no stop state, so outside any scope a stop is never reported as
// requested.
thread_local std::stop_token currentToken;
}

std::stop_token currentStopToken() noexcept { return currentToken; }

void checkCancellation() {
    if (currentToken.stop_requested()) throw Cancelled();
}

CancellationScope::CancellationScope(std::stop_token token) noexcept
    : previous_(std::exchange(currentToken, std::move(token))) {}

CancellationScope::~CancellationScope() { currentToken = std::move(previous_); }

}  // namespace orvel
