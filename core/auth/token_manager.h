#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/time/clock.h"
#include "core/auth/oauth_client.h"
#include "core/auth/refresh_lock.h"
#include "core/auth/server_metadata.h"
#include "core/auth/token_storage.h"

namespace orvel {

// Hands access tokens to the drive API and refreshes them: at most one refresh
// in flight per manager, refreshes of the two programs serialised by the
// refresh lock, and the storage re-read under that lock so tokens that the
// other program refreshed are used instead of refreshing again. Keeps no copy
// of the tokens: every decision starts from a fresh load of the storage.
//
// Safe to use from many threads. OAuth failures become `DriveError`s; storage
// load failures, refresh-lock failures, cancellation and discovery transport
// failures pass through unchanged.
class TokenManager {
public:
    // How long a refresh waits for the other program's refresh to finish.
    static constexpr RefreshLock::Seconds lockTimeout{20};

    // `meta` may be given to skip discovery; without `lock` nothing is locked.
    TokenManager(std::shared_ptr<TokenStorage> storage, OAuthClient oauth,
                 std::optional<ServerMetadata> meta = std::nullopt, std::shared_ptr<RefreshLock> lock = nullptr,
                 Clock clock = systemNow);

    TokenManager(const TokenManager&) = delete;
    TokenManager& operator=(const TokenManager&) = delete;

    // The stored access token, refreshed first when it is not fresh.
    // `DriveError::notSignedIn()` when nothing is stored.
    [[nodiscard]] std::string accessToken();

    // Fresh tokens after the service refused `rejected`. Callers that arrive
    // while a refresh runs share its result or failure.
    [[nodiscard]] Tokens refresh(const std::string& rejected);

private:
    Tokens startRefresh(const std::string& rejected);
    [[nodiscard]] Tokens refreshUnderLock(const std::string& rejected);
    [[nodiscard]] Tokens refreshAndSave(const Tokens& current);
    [[nodiscard]] ServerMetadata serverMetadata();
    [[nodiscard]] Tokens loadOrNotSignedIn();

    const std::shared_ptr<TokenStorage> storage_;
    const OAuthClient oauth_;
    const std::shared_ptr<RefreshLock> lock_;
    const Clock clock_;

    // Guards the two fields below; never held across the network, the lock or the storage.
    std::mutex mutex_;
    std::optional<ServerMetadata> meta_;
    std::optional<std::shared_future<Tokens>> inFlight_;
};

}  // namespace orvel
