/*
 * Tests a token manager that hands out the stored access token and refreshes it through an OAuth
 * client when it is close to expiry or has been rejected. Each test builds a manager over the
 * fixture's fake transport, in-memory token storage and in-memory refresh lock, with every clock
 * fixed at `now`, and scripts the transport's answers. Table-driven tests replace the fixture's
 * transport and storage before each case, because `manager()` reads them when it is called. The
 * tests cover when a refresh is sent, how other writers to the storage are respected, how failures
 * become DriveErrors, lazy discovery, and one refresh shared by many threads.
 */
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/concurrency/cancellation.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/token_manager.h"
#include "tests/support/fake_transport.h"
#include "tests/support/memory_refresh_lock.h"
#include "tests/support/thrown.h"

namespace orvel {
namespace {

using test::FakeTransport;
using test::MemoryRefreshLock;

// A fixed time in seconds. Every clock handed to the manager returns `at(now)`, so the `expiresIn`
// offsets below are relative to it.
constexpr double now = 1'700'000'000;
Date at(double seconds) { return Date(std::chrono::duration<double>(seconds)); }
const URL issuer = URL::parse("https://drive.example").value();
const std::string tokenEndpoint = "https://drive.example/oauth/token";

// The expiry is absolute, `now + expiresIn`, so a negative offset stores a token that has already
// expired. For example, -5 gives 1'699'999'995. The client id and scope stay fixed, which is why
// the refresh body below carries `client_id=client-1`.
Tokens storedTokens(std::string access, std::optional<std::string> refresh, double expiresIn) {
    return Tokens{std::move(access), std::move(refresh), now + expiresIn, "client-1", "drive offline_access"};
}

// A successful token response that lives for 3600 seconds. The first test expects it to be stored
// with the expiry `now + 3600` and with the client id and scope carried over.
std::string tokenAnswer(std::string_view access, std::string_view refresh) {
    return R"({"access_token":")" + std::string(access) + R"(","refresh_token":")" + std::string(refresh) +
           R"(","expires_in":3600})";
}

// A storage whose loads or saves fail, as a locked keychain would.
class FailingStorage final : public TokenStorage {
public:
    explicit FailingStorage(Tokens tokens, bool failLoad) : tokens_(std::move(tokens)), failLoad_(failLoad) {}
    // Returns the tokens given at construction unless `failLoad_` is set. This lets a refresh
    // start and then fail only when it saves.
    std::optional<Tokens> load() override {
        if (failLoad_) throw std::runtime_error("Keychain -25308: locked");
        return tokens_;
    }
    // Every save throws, so no refreshed token can be kept.
    void save(const Tokens&) override { throw std::runtime_error("Keychain -25308: locked"); }
    void clear() override {}

private:
    Tokens tokens_;
    bool failLoad_;
};

class TokenManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<MemoryTokenStorage> storage = std::make_shared<MemoryTokenStorage>();
    std::shared_ptr<MemoryRefreshLock> lock = std::make_shared<MemoryRefreshLock>();

    // The defaults give fallback metadata, so no discovery request is made; `std::nullopt` makes
    // the manager discover first. When `locked` is false the manager gets no lock, and a null
    // `store` means the fixture's storage is used.
    std::shared_ptr<TokenManager> manager(std::optional<ServerMetadata> meta = ServerMetadata::fallback(issuer),
                                          bool locked = true, std::shared_ptr<TokenStorage> store = nullptr) {
        return std::make_shared<TokenManager>(store ? store : storage,
                                              OAuthClient(transport, issuer, [] { return at(now); }), std::move(meta),
                                              locked ? lock : nullptr, [] { return at(now); });
    }

    std::vector<std::string> urls() const {
        std::vector<std::string> result;
        for (const auto& request : transport->requests()) result.push_back(request.url);
        return result;
    }
};

// With 61 seconds left no request is made; with 60 seconds left a refresh is sent. So the refresh
// happens when 60 seconds or fewer remain.
TEST_F(TokenManagerTest, RefreshesOnlyWithinSixtySecondsOfExpiry) {
    storage->save(storedTokens("A", "R", 61));
    EXPECT_EQ(manager()->accessToken(), "A");
    EXPECT_EQ(transport->requestCount(), 0u);

    storage->save(storedTokens("A", "R", 60));
    transport->answer(200, tokenAnswer("A2", "R2"));
    EXPECT_EQ(manager()->accessToken(), "A2");
    EXPECT_EQ(transport->request(0).url, tokenEndpoint);
    EXPECT_EQ(*transport->request(0).body, "grant_type=refresh_token&refresh_token=R&client_id=client-1");
    // The refreshed tokens replace the stored ones, with the expiry computed from `expires_in`
    // against the fixed clock.
    EXPECT_EQ(storage->load(), storedTokens("A2", "R2", 3600));
    EXPECT_EQ(lock->uses(), 1);
    EXPECT_EQ(lock->lastTimeout(), 20);
}

// Empty storage makes both calls fail as not signed in before any request is sent.
TEST_F(TokenManagerTest, NothingStoredIsNotSignedIn) {
    auto tokens = manager();
    EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }), DriveError::notSignedIn());
    EXPECT_EQ(thrown<DriveError>([&] { return tokens->refresh("A"); }), DriveError::notSignedIn());
    EXPECT_EQ(transport->requestCount(), 0u);
}

// The rejected token "A" is no longer the stored one, so the stored tokens are returned without a
// request and without taking the lock.
TEST_F(TokenManagerTest, RejectedTokenAlreadyReplacedIsAnsweredFromStorage) {
    storage->save(storedTokens("B", "R", 600));
    EXPECT_EQ(manager()->refresh("A"), storedTokens("B", "R", 600));
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_EQ(lock->uses(), 0);
}

// Rejecting the token that is currently stored forces a refresh, even though 600 seconds remain.
TEST_F(TokenManagerTest, RejectedFreshTokenIsRefreshedAnyway) {
    storage->save(storedTokens("A", "R", 600));
    transport->answer(200, tokenAnswer("A2", "R2"));
    EXPECT_EQ(manager()->refresh("A").accessToken, "A2");
}

TEST_F(TokenManagerTest, UsesWhatTheOtherProgramStoredWhileWaitingForTheLock) {
    storage->save(storedTokens("A", "R", -5));
    // The hook stores fresh tokens while the lock is being taken. The test expects them to be
    // returned with no request, which means storage is read again under the lock.
    lock->beforeBody = [this] { storage->save(storedTokens("B", "R2", 3600)); };
    EXPECT_EQ(manager()->accessToken(), "B");
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(TokenManagerTest, WithoutALockRefreshesTheTokensItLoaded) {
    storage->save(storedTokens("A", "R", -5));
    transport->answer(200, tokenAnswer("A2", "R2"));
    EXPECT_EQ(manager(ServerMetadata::fallback(issuer), false)->accessToken(), "A2");
    EXPECT_EQ(lock->uses(), 0);
    // Two saves: the test's own save and the refresh's save.
    EXPECT_EQ(storage->saves(), 2);
}

TEST_F(TokenManagerTest, InvalidGrantEndsSignedOutUnlessTheOtherProgramStoredAnotherRefreshToken) {
    struct Case {
        std::optional<std::string> storedRefresh;
        // What the other program stores while the token request is under way; none: nothing.
        std::optional<std::optional<std::string>> storedMeanwhile;
        bool requestSent;
        std::optional<std::string> expectedAccess;  // none: notSignedIn
    };
    // The cases expect that whenever something was stored during the request, its access token is
    // returned, even though it expired 100 seconds earlier and even when it has no refresh token.
    const Case cases[] = {
        {"R", std::nullopt, true, std::nullopt},
        {"R", std::optional<std::string>("R-new"), true, "OTHER"},
        {"R", std::optional<std::string>(), true, "OTHER"},
        // No refresh token at all: nothing to send, and nobody stored a better one.
        {std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        storage = std::make_shared<MemoryTokenStorage>(storedTokens("A", c.storedRefresh, -5));
        transport->then([&](const HTTPRequest&) {
            if (c.storedMeanwhile) storage->save(storedTokens("OTHER", *c.storedMeanwhile, -100));
            // A 400 response with `invalid_grant` is the server rejecting the refresh token.
            return HTTPResponse{400, {}, R"({"error":"invalid_grant"})"};
        });
        auto tokens = manager();
        if (c.expectedAccess) {
            EXPECT_EQ(tokens->accessToken(), *c.expectedAccess);
        } else {
            EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }), DriveError::notSignedIn());
            // Ending signed out leaves the old tokens in storage.
            EXPECT_EQ(storage->load()->accessToken, "A") << "the storage is not cleared";
        }
        EXPECT_EQ(transport->requestCount(), c.requestSent ? 1u : 0u);
    }
}

TEST_F(TokenManagerTest, FoldsRefreshFailuresIntoDriveErrors) {
    struct Case {
        std::function<void(FakeTransport&)> script;
        DriveError expected;
    };
    // A non-200 response becomes a server error with status 0 and a text naming the HTTP status.
    // An `error` code is kept but its description is dropped. A body without `access_token`
    // becomes a transport error carrying the decode message. A thrown DriveError passes through
    // unchanged, and any other exception becomes a transport error with its `what()` text.
    const Case cases[] = {
        {[](FakeTransport& t) { t.answer(503); }, DriveError::server(0, "authorization server error 503")},
        {[](FakeTransport& t) {
             t.answer(400, R"({"error":"invalid_client","error_description":"refresh token R is bad"})");
         },
         DriveError::server(0, "authorization server error 400 (invalid_client)")},
        {[](FakeTransport& t) { t.answer(200, R"({"token_type":"Bearer"})"); },
         DriveError::transport(R"(missing key "access_token" in "document")")},
        {[](FakeTransport& t) { t.fail(DriveError::transport("offline")); }, DriveError::transport("offline")},
        {[](FakeTransport& t) { t.fail(std::runtime_error("socket closed")); }, DriveError::transport("socket closed")},
    };
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        storage = std::make_shared<MemoryTokenStorage>(storedTokens("A", "R", -5));
        c.script(*transport);
        auto tokens = manager();
        EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }), c.expected);
    }
}

// When the save fails, the storage's own message becomes a transport error and the caller gets no
// token.
TEST_F(TokenManagerTest, FailingSaveIsATransportErrorAndTheNewTokensAreNotReturned) {
    auto store = std::make_shared<FailingStorage>(storedTokens("A", "R", -5), false);
    transport->answer(200, tokenAnswer("A2", "R2"));
    auto tokens = manager(ServerMetadata::fallback(issuer), true, store);
    EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }),
              DriveError::transport("Keychain -25308: locked"));
}

// A load failure reaches the caller as the original exception type, from both entry points.
TEST_F(TokenManagerTest, StorageLoadFailurePassesUnchanged) {
    auto store = std::make_shared<FailingStorage>(storedTokens("A", "R", 600), true);
    auto tokens = manager(ServerMetadata::fallback(issuer), true, store);
    EXPECT_THROW(static_cast<void>(tokens->accessToken()), std::runtime_error);
    EXPECT_THROW(static_cast<void>(tokens->refresh("A")), std::runtime_error);
}

TEST_F(TokenManagerTest, DiscoversOnceAndOnlyWhenARefreshNeedsIt) {
    storage->save(storedTokens("A", "R", -5));
    transport->fail(DriveError::transport("offline"));
    auto tokens = manager(std::nullopt);
    EXPECT_EQ(thrown<DriveError>([&] { return tokens->accessToken(); }), DriveError::transport("offline"));

    // A failed discovery is not kept: the next refresh discovers again, then never again.
    transport->answer(404).answer(200, tokenAnswer("A2", "R2")).answer(200, tokenAnswer("A3", "R3"));
    EXPECT_EQ(tokens->accessToken(), "A2");
    EXPECT_EQ(tokens->refresh("A2").accessToken, "A3");
    const std::string wellKnown = "https://drive.example/.well-known/oauth-authorization-server";
    EXPECT_EQ(urls(), (std::vector<std::string>{wellKnown, wellKnown, tokenEndpoint, tokenEndpoint}));
}

TEST_F(TokenManagerTest, ConcurrentCallersShareOneRefresh) {
    storage->save(storedTokens("A", "R", -5));
    constexpr int callers = 8;
    std::latch allStarted(callers);
    // The answer is held until all 8 callers have counted down. This makes sure every caller has
    // entered the manager while the single refresh is still in flight.
    transport->then([&](const HTTPRequest&) {
        allStarted.wait();  // every caller is inside the manager before the answer comes
        return HTTPResponse{200, {}, tokenAnswer("A2", "R2")};
    });
    auto tokens = manager();
    std::vector<std::string> seen(callers);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < callers; ++i) {
            threads.emplace_back([&, i] {
                allStarted.count_down();
                seen[i] = tokens->accessToken();
            });
        }
    }
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(seen, std::vector<std::string>(callers, "A2"));
    // Two saves: the one made by the test and the one made by the shared refresh.
    EXPECT_EQ(storage->saves(), 2);
}

TEST_F(TokenManagerTest, ACancelledCallerDoesNotCancelTheSharedRefresh) {
    storage->save(storedTokens("A", "R", -5));
    transport->answer(200, tokenAnswer("A2", "R2"));
    std::stop_source stop;
    // The stop is requested before the call is made. The refresh still runs and its tokens are
    // saved.
    stop.request_stop();
    CancellationScope cancelled(stop.get_token());
    EXPECT_EQ(manager()->accessToken(), "A2");
    EXPECT_EQ(storage->load()->accessToken, "A2");
}

// Tokens passed to the constructor do not count as a save, and `clear` empties the storage without
// resetting the count.
TEST(MemoryTokenStorage, CountsSavesAndClearKeepsTheCount) {
    MemoryTokenStorage storage(storedTokens("A", "R", 0));
    EXPECT_EQ(storage.saves(), 0);
    storage.save(storedTokens("B", "R", 0));
    storage.save(storedTokens("C", std::nullopt, 0));
    EXPECT_EQ(storage.saves(), 2);
    EXPECT_EQ(storage.load(), storedTokens("C", std::nullopt, 0));
    storage.clear();
    EXPECT_EQ(storage.load(), std::nullopt);
    EXPECT_EQ(storage.saves(), 2);
}

}  // namespace
}  // namespace orvel
