#include "core/auth/token_manager.h"

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "core/errors/failure_folding.h"

namespace orvel {
namespace {

// The stored tokens replaced the rejected ones since it was handed out and may be used as they are.
bool replacedSince(const Tokens& stored, const std::string& rejected, Date now) {
    return stored.accessToken != rejected && stored.isFresh(now);
}

}  // namespace

TokenManager::TokenManager(std::shared_ptr<TokenStorage> storage, OAuthClient oauth, std::optional<ServerMetadata> meta,
                           std::shared_ptr<RefreshLock> lock, Clock clock)
    : storage_(std::move(storage)), oauth_(std::move(oauth)), lock_(std::move(lock)), clock_(std::move(clock)),
      meta_(std::move(meta)) {}

Tokens TokenManager::loadOrNotSignedIn() {
    auto tokens = storage_->load();
    if (!tokens) throw DriveError::notSignedIn();
    return *tokens;
}

std::string TokenManager::accessToken() {
    Tokens stored = loadOrNotSignedIn();
    if (stored.isFresh(clock_())) return stored.accessToken;
    return refresh(stored.accessToken).accessToken;
}

Tokens TokenManager::refresh(const std::string& rejected) {
    std::promise<Tokens> promise;
    std::shared_future<Tokens> outcome;
    bool ours = false;
    {
        std::lock_guard guard(mutex_);
        if (inFlight_) {
            outcome = *inFlight_;
        } else {
            outcome = promise.get_future().share();
            inFlight_ = outcome;
            ours = true;
        }
    }
    if (ours) {
        try {
            promise.set_value(startRefresh(rejected));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        std::lock_guard guard(mutex_);
        inFlight_.reset();
    }
    return outcome.get();
}

Tokens TokenManager::startRefresh(const std::string& rejected) {
    // The refresh is shared by every caller that arrives while it runs, so one
    // caller's cancellation must not fail it for the others.
    CancellationScope detached{std::stop_token()};
    Tokens stored = loadOrNotSignedIn();
    if (replacedSince(stored, rejected, clock_())) return stored;
    if (lock_) {
        return lock_->withLock(lockTimeout, [&] { return refreshUnderLock(rejected); });
    }
    return refreshAndSave(stored);
}

Tokens TokenManager::refreshUnderLock(const std::string& rejected) {
    Tokens stored = loadOrNotSignedIn();
    // The other program refreshed while this one waited for the lock.
    if (replacedSince(stored, rejected, clock_())) return stored;
    return refreshAndSave(stored);
}

Tokens TokenManager::refreshAndSave(const Tokens& current) {
    const ServerMetadata meta = serverMetadata();
    try {
        Tokens fresh = oauth_.refresh(current, meta);
        storage_->save(fresh);
        return fresh;
    } catch (const OAuthError& error) {
        if (error.kind() == OAuthError::Kind::server) throw DriveError::server(0, std::string(error.what()));
        // The refresh token is dead, unless the other program has stored newer tokens.
        auto stored = storage_->load();
        if (stored && stored->refreshToken != current.refreshToken) return *stored;
        throw DriveError::notSignedIn();
    } catch (...) {
        rethrowAsDriveError();
    }
}

ServerMetadata TokenManager::serverMetadata() {
    {
        std::lock_guard guard(mutex_);
        if (meta_) return *meta_;
    }
    // Not stored on failure: the next refresh tries again.
    ServerMetadata discovered = oauth_.discover();
    std::lock_guard guard(mutex_);
    meta_ = discovered;
    return discovered;
}

}  // namespace orvel
