/*
 * Checks that TokenManager refreshes expired tokens only once when many threads, or two managers
 * standing for two programs, ask at the same moment. Tokens are stored 5 seconds past expiry, so
 * every first call needs a refresh, and FileRefreshLock over one file in a temporary folder
 * serializes the refresh across managers. concurrentAccessTokens releases all threads together
 * through a latch and collects what each received. The service's request counter for the token
 * endpoint shows how many refreshes really happened.
 */
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/auth/file_refresh_lock.h"
#include "tests/integration/signed_in_service.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown.h"

namespace orvel::test {
namespace {

class TokenRefreshTest : public ServiceTest {
protected:
    TempFolder group;
    // Every manager in a test gets a lock on this same path, which is what makes them wait on each
    // other.
    std::filesystem::path lockPath = group / "Auth" / "refresh.lock";

    // Runs `callers` threads that ask `managers` in turn for an access token
    // at the same moment; returns what each got.
    static std::vector<std::string> concurrentAccessTokens(const std::vector<std::shared_ptr<TokenManager>>& managers,
                                                           int callers) {
        std::vector<std::string> seen(callers);
        // No thread calls `accessToken` until all `callers` threads have arrived, so the calls
        // overlap as closely as possible.
        std::latch start(callers);
        {
            // jthreads join when this block ends, so every slot of `seen` is written, and `start`
            // and `seen` outlive the threads.
            std::vector<std::jthread> threads;
            for (int i = 0; i < callers; ++i) {
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    // Callers are spread round-robin: with two managers, even-numbered threads use
                    // the first and odd-numbered ones the second.
                    seen[i] = managers[i % managers.size()]->accessToken();
                });
            }
        }
        return seen;
    }
};

TEST_F(TokenRefreshTest, EightThreadsWithExpiredTokensMakeOneRefresh) {
    // Expired 5 seconds ago, so the first call of every thread finds a stale token.
    auto storage = std::make_shared<MemoryTokenStorage>(stored(service.auth().issueTokens(), -5));
    auto tokens = manager(storage, std::make_shared<FileRefreshLock>(lockPath));

    const auto seen = concurrentAccessTokens({tokens}, 8);
    EXPECT_EQ(service.requestCount("/oauth/token"), 1u);
    // All eight threads got the same token, the one from the single refresh.
    EXPECT_EQ(seen, std::vector<std::string>(8, seen.front()));
    EXPECT_TRUE(service.auth().isAccessTokenActive(seen.front()));
    EXPECT_EQ(storage->load()->accessToken, seen.front());
}

TEST_F(TokenRefreshTest, TwoProgramsSharingStorageAndLockFileMakeOneRefresh) {
    auto storage = std::make_shared<MemoryTokenStorage>(stored(service.auth().issueTokens(), -5));
    // Each program opens the lock file on its own.
    auto application = manager(storage, std::make_shared<FileRefreshLock>(lockPath));
    auto extension = manager(storage, std::make_shared<FileRefreshLock>(lockPath));

    const auto seen = concurrentAccessTokens({application, extension}, 8);
    EXPECT_EQ(service.requestCount("/oauth/token"), 1u);
    EXPECT_EQ(seen, std::vector<std::string>(8, seen.front()));
    EXPECT_TRUE(service.auth().isAccessTokenActive(seen.front()));
}

TEST_F(TokenRefreshTest, ARotatedRefreshTokenUsedAgainEndsSignedOut) {
    const Tokens original = stored(service.auth().issueTokens(), -5);
    // Someone refreshes with these tokens and loses the answer: the refresh token has rotated.
    static_cast<void>(oauth().refresh(original, oauth().discover()));

    auto storage = std::make_shared<MemoryTokenStorage>(original);
    auto tokens = manager(storage, std::make_shared<FileRefreshLock>(lockPath));
    EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }), DriveError::notSignedIn());
    // Two token requests: the out-of-band refresh above and the manager's refused attempt.
    EXPECT_EQ(service.requestCount("/oauth/token"), 2u);
    EXPECT_EQ(storage->load(), original) << "a refused refresh leaves the storage as it was";
}

}  // namespace
}  // namespace orvel::test
