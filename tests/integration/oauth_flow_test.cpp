/*
 * Runs the OAuth sign-in against the fake service: discovery, dynamic client registration,
 * authorization code with PKCE, exchange, refresh and revocation. LoopbackListener stands in for
 * the sign-in's redirect receiver. OAuthFlowTest::signInInBrowser plays the browser: it fetches
 * the authorization page through the transport, and the listener records where the redirect
 * landed. AuthorizationRequest then classifies that target. signIn must build the request before
 * the browser step, and the listener's target is read only after the page fetch has returned.
 */
#include <cstdint>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "core/auth/oauth_client.h"
#include "core/auth/oauth_constants.h"
#include "core/auth/pkce.h"
#include "tests/integration/signed_in_service.h"
#include "tests/support/loopback_server.h"
#include "tests/support/thrown.h"

namespace orvel::test {
namespace {

// The sign-in's loopback listener: records the request target of the
// browser's request to "/callback", raw as it arrived.
class LoopbackListener {
public:
    // The route is registered before `start`, so the first callback cannot arrive at an unrouted
    // server.
    LoopbackListener() {
        server_.routes().Get(std::string(OAuth::callbackPath),
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 // The handler runs on the server's thread while the test thread
                                 // reads `target()`, so both sides take the same mutex.
                                 std::lock_guard guard(mutex_);
                                 // The raw target keeps the query string exactly as encoded, so
                                 // tests can check the encoding itself.
                                 target_ = request.target;
                                 // One answer per connection, as the real listener.
                                 response.set_header("Connection", "close");
                                 response.set_content("signed in", "text/plain");
                             });
        // Serving before the test goes on: a server stopped before its accept
        // loop runs would never stop.
        server_.start();
    }

    // The bound port of the running server, used to build the redirect URI that sends the browser
    // back here.
    std::uint16_t port() const { return static_cast<std::uint16_t>(server_.port()); }
    // Returns a copy under the lock; it stays empty until a callback has arrived.
    std::string target() const {
        std::lock_guard guard(mutex_);
        return target_;
    }

private:
    // Mutable so the const `target()` can still lock it.
    mutable std::mutex mutex_;
    std::string target_;  // under `mutex_`
    // Last: stopped before what its handler uses goes.
    LoopbackServer server_;
};

class OAuthFlowTest : public ServiceTest {
protected:
    // Built and started per test, before `signIn` asks it for its port.
    LoopbackListener listener;

    // Plays the browser: opens the authorization page and follows its
    // redirect to the loopback listener, which classifies what it received.
    AuthorizationRequest::CallbackResult signInInBrowser(const AuthorizationRequest& request,
                                                         const ServerMetadata& meta) {
        // The page address comes from the discovered authorization endpoint and the fixed scope.
        const URL page = request.url(meta.authorization_endpoint, OAuth::scope);
        EXPECT_EQ(transport->send(HTTPRequest{"GET", page.text, {}, std::nullopt}).status, 200);
        // The result is a variant; tests pick the Code or Denied alternative with `std::get_if`.
        return request.parseCallback(listener.target());
    }

    AuthorizationRequest signIn(const ServerMetadata& meta) {
        // Each sign-in registers a new client, so each test has its own client id.
        const std::string clientId = oauth().registerClient(meta, "Orvel Drive для Mac").client_id;
        // A fresh PKCE pair and a random 16-byte state token; the redirect URI carries the
        // listener's port.
        return AuthorizationRequest(clientId, OAuth::redirectURI(listener.port()), PKCE::generate(),
                                    PKCE::randomToken(16));
    }
};

TEST_F(OAuthFlowTest, DiscoveryTakesTheServicesOwnMetadataWithOrWithoutATrailingSlash) {
    const URL withSlash = URL::parse(service.baseURL() + "/").value();
    // Discovery must give the same issuer whether the base URL ends with a slash or not.
    for (const URL& base : {issuer, withSlash}) {
        SCOPED_TRACE(base.text);
        const ServerMetadata meta = OAuthClient(transport, base).discover();
        // `fallback(base)` is what discovery gives when it does not use the service's answer, so
        // inequality shows the metadata came from the service.
        EXPECT_NE(meta, ServerMetadata::fallback(base)) << "the service's answer was not taken";
        EXPECT_EQ(meta.issuer, service.baseURL());
        EXPECT_EQ(meta.scopes_supported, (std::vector<std::string>{"drive", "offline_access"}));
    }
}

TEST_F(OAuthFlowTest, AuthorizationCodeWithPKCEGivesWorkingTokens) {
    const ServerMetadata meta = oauth().discover();
    EXPECT_EQ(service.requestCount("/.well-known/oauth-authorization-server"), 1u);
    const AuthorizationRequest request = signIn(meta);

    const auto callback = signInInBrowser(request, meta);
    const auto* code = std::get_if<AuthorizationRequest::Code>(&callback);
    ASSERT_TRUE(code);

    // The exchange takes the request so it can send the PKCE verifier and client id that belong to
    // the code.
    const Tokens tokens = oauth().exchange(code->value, request, meta);
    EXPECT_EQ(tokens.clientId, request.clientId);
    EXPECT_EQ(tokens.scope, "drive offline_access");
    ASSERT_TRUE(tokens.refreshToken);
    EXPECT_TRUE(service.auth().isAccessTokenActive(tokens.accessToken));
    // Fresh at the current system time, since the service just issued it.
    EXPECT_TRUE(tokens.isFresh(systemNow()));

    // Sign-out revokes the refresh token, then the access token; before the replay below, which would
    // withdraw the whole grant by itself.
    oauth().revoke(*tokens.refreshToken, tokens.clientId, meta);
    oauth().revoke(tokens.accessToken, tokens.clientId, meta);
    EXPECT_FALSE(service.auth().isRefreshTokenActive(*tokens.refreshToken));
    EXPECT_FALSE(service.auth().isAccessTokenActive(tokens.accessToken));

    // Codes are single-use.
    EXPECT_EQ(thrown<OAuthError>([&] { oauth().exchange(code->value, request, meta); }), OAuthError::invalidGrant());
}

TEST_F(OAuthFlowTest, ARevokedRefreshTokenCanNoLongerBeRefreshed) {
    const ServerMetadata meta = oauth().discover();
    // Tokens made directly by the service, expiring in an hour, so no browser step is needed.
    const Tokens tokens = stored(service.auth().issueTokens(), 3600);

    oauth().revoke(*tokens.refreshToken, tokens.clientId, meta);
    EXPECT_EQ(service.requestCount("/oauth/revoke"), 1u);
    EXPECT_EQ(thrown<OAuthError>([&] { return oauth().refresh(tokens, meta); }), OAuthError::invalidGrant());
    EXPECT_FALSE(service.auth().isAccessTokenActive(tokens.accessToken)) << "the whole grant ends";
}

TEST_F(OAuthFlowTest, ACodeIsUselessWithoutItsVerifier) {
    const ServerMetadata meta = oauth().discover();
    const AuthorizationRequest request = signIn(meta);
    const auto callback = signInInBrowser(request, meta);
    const auto* code = std::get_if<AuthorizationRequest::Code>(&callback);
    ASSERT_TRUE(code);

    // Same client, redirect URI and state, but a new PKCE pair, so the verifier no longer matches
    // the challenge sent with the code; any OAuthError passes.
    const AuthorizationRequest forged(request.clientId, request.redirectURI, PKCE::generate(), request.state);
    EXPECT_TRUE(thrown<OAuthError>([&] { oauth().exchange(code->value, forged, meta); }));
}

TEST_F(OAuthFlowTest, ARefusalReachesTheSignInAsDenied) {
    // The service refuses authorization, so the redirect carries an error instead of a code.
    service.auth().setDenyAuthorization(true);
    const ServerMetadata meta = oauth().discover();
    const AuthorizationRequest request = signIn(meta);
    const auto callback = signInInBrowser(request, meta);
    // The description arrives form-encoded, its spaces written as "+".
    EXPECT_NE(listener.target().find("error_description=The+user+denied+access"), std::string::npos);
    const auto* denied = std::get_if<AuthorizationRequest::Denied>(&callback);
    ASSERT_TRUE(denied);
    // The parsed description has its "+" signs decoded back to spaces.
    EXPECT_EQ(denied->error, "access_denied");
    EXPECT_EQ(denied->description, "The user denied access");
}

}  // namespace
}  // namespace orvel::test
