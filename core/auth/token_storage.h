#pragma once

#include <optional>

#include "core/auth/tokens.h"

namespace orvel {

// Where the persisted credential lives: the keychain in both programs, memory in tests.
class TokenStorage {
public:
    virtual ~TokenStorage() = default;
    [[nodiscard]] virtual std::optional<Tokens> load() = 0;
    virtual void save(const Tokens& tokens) = 0;
    virtual void clear() = 0;
};

}  // namespace orvel
