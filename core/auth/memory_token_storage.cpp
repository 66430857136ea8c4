/*
 * Load, save and clear each take the mutex, so threads always see whole Tokens values; only save
 * adds to the count.
 */
#include "core/auth/memory_token_storage.h"

namespace orvel {

std::optional<Tokens> MemoryTokenStorage::load() {
    std::lock_guard guard(mutex_);
    return tokens_;
}

void MemoryTokenStorage::save(const Tokens& tokens) {
    std::lock_guard guard(mutex_);
    tokens_ = tokens;
    ++saves_;
}

void MemoryTokenStorage::clear() {
    std::lock_guard guard(mutex_);
    tokens_.reset();
}

}  // namespace orvel
