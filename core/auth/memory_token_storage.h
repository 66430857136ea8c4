#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "core/auth/token_storage.h"

namespace orvel {

// Tokens held in memory: the sign-in flow's short-lived look-up, and tests.
class MemoryTokenStorage final : public TokenStorage {
public:
    explicit MemoryTokenStorage(std::optional<Tokens> tokens = std::nullopt) : tokens_(std::move(tokens)) {}

    [[nodiscard]] std::optional<Tokens> load() override;
    void save(const Tokens& tokens) override;
    void clear() override;

    // How many times `save` was called; readable from any thread.
    [[nodiscard]] int saves() const noexcept { return saves_.load(); }

private:
    std::mutex mutex_;
    std::optional<Tokens> tokens_;  // under `mutex_`
    std::atomic<int> saves_{0};
};

}  // namespace orvel
