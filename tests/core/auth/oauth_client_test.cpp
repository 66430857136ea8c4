/*
 * Tests OAuthClient and the OAuth value types against a FakeTransport that replays queued answers
 * and records each request. Discovery is checked for when it uses published metadata and when it
 * falls back to fixed endpoints under the issuer. Registration, code exchange, refresh and
 * revocation are checked down to the exact method, URL, headers and body sent. ServerMetadata,
 * TokenResponse, OAuthError and Tokens are also tested alone for decoding, error mapping, JSON
 * form and freshness, and the fixture's client reads a fixed clock at `now`, so expiry times come
 * out exact.
 */
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/auth/oauth_client.h"
#include "core/errors/drive_error.h"
#include "tests/support/fake_transport.h"
#include "tests/support/thrown.h"

namespace orvel {
namespace {

using test::FakeTransport;

URL url(std::string_view text) { return URL::parse(text).value(); }

// Seconds since the epoch as a Date; fractional seconds are kept, and the freshness test relies on
// that.
Date at(double seconds) { return Date(std::chrono::duration<double>(seconds)); }

constexpr double now = 1'700'000'000;

class OAuthClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    OAuthClient client{transport, url("https://drive.example/"), [] { return at(now); }};
    ServerMetadata meta = ServerMetadata::fallback(url("https://drive.example"));
};

// Any number of trailing slashes is dropped from the issuer before "/oauth/..." is added, while a
// path such as "/base" stays; the fallback offers only S256 and leaves scopes unset.
TEST(ServerMetadata, FallbackEndpointsLieUnderTheIssuerWithoutItsSlashes) {
    for (auto issuer : {"https://drive.example", "https://drive.example/", "https://drive.example//"}) {
        ServerMetadata meta = ServerMetadata::fallback(url(issuer));
        EXPECT_EQ(meta.issuer, "https://drive.example");
        EXPECT_EQ(meta.authorization_endpoint.text, "https://drive.example/oauth/authorize");
        EXPECT_EQ(meta.token_endpoint.text, "https://drive.example/oauth/token");
        EXPECT_EQ(meta.registration_endpoint->text, "https://drive.example/oauth/register");
        EXPECT_EQ(meta.revocation_endpoint->text, "https://drive.example/oauth/revoke");
        EXPECT_EQ(meta.code_challenge_methods_supported, std::vector<std::string>{"S256"});
        EXPECT_FALSE(meta.scopes_supported);
    }
    EXPECT_EQ(ServerMetadata::fallback(url("https://x.example/base/")).token_endpoint.text,
              "https://x.example/base/oauth/token");
}

// Has an unknown "extra" member and no registration_endpoint; the first discovery case shows that
// neither stops the answer from being used.
constexpr std::string_view discovered = R"({"issuer":"https://drive.example",
    "authorization_endpoint":"https://auth.example/a","token_endpoint":"https://auth.example/t",
    "revocation_endpoint":"https://auth.example/r","scopes_supported":["drive"],"extra":true})";

// A metadata answer naming `issuer`, with `members` after it.
std::string metadataOf(std::string_view issuer, std::string_view members) {
    // Plain concatenation with no escaping, so the issuer text must not contain quotes.
    return R"({"issuer":")" + std::string(issuer) + R"(",)" + std::string(members) + "}";
}

// Only a 200 whose body decodes into metadata with a token endpoint, valid optional URLs and no
// https-to-http move is used. A different status, a missing token_endpoint, a non-JSON body or a
// bad optional URL each quietly gives the fallback for that issuer instead.
TEST_F(OAuthClientTest, DiscoveryUsesTheAnswerOnlyWhenItIsAUsable200) {
    struct Case {
        std::string_view issuer;
        int status;
        std::string body;
        bool usesAnswer;
    };
    const std::string_view httpToken = R"("authorization_endpoint":"https://a.example/a",
        "token_endpoint":"http://a.example/t")";
    auto ofDrive = [](std::string_view members) { return metadataOf("https://drive.example", members); };
    const Case cases[] = {
        {"https://drive.example/", 200, std::string(discovered), true},
        {"https://drive.example/", 404, std::string(discovered), false},
        {"https://drive.example/", 201, std::string(discovered), false},
        {"https://drive.example/", 200, ofDrive(R"("authorization_endpoint":"https://a.example/a")"), false},
        {"https://drive.example/", 200, "<html>", false},
        {"https://drive.example/", 200, ofDrive(R"("authorization_endpoint":"https://a.example/a",
            "token_endpoint":"https://a.example/t","registration_endpoint":"not a url")"),
         false},
        // An https issuer never lets discovery move an endpoint to http; an http one (local testing) does.
        {"https://drive.example/", 200, ofDrive(httpToken), false},
        {"http://127.0.0.1:8080/", 200, metadataOf("http://127.0.0.1:8080", httpToken), true},
        {"https://drive.example/", 200, ofDrive(R"("authorization_endpoint":"https://a.example/a",
            "token_endpoint":"https://a.example/t","revocation_endpoint":"http://a.example/r")"),
         false},
    };
    for (const auto& c : cases) {
        auto transport = std::make_shared<FakeTransport>();
        transport->answer(c.status, c.body);
        OAuthClient client(transport, url(c.issuer));
        ServerMetadata meta = client.discover();
        if (c.usesAnswer) {
            // A used answer must equal a direct decode of the same body, so discover leaves it
            // unchanged.
            EXPECT_EQ(meta, json::decodeDocument(c.body, ServerMetadata::decode)) << c.body;
        } else {
            EXPECT_EQ(meta, ServerMetadata::fallback(url(c.issuer))) << c.status << " " << c.body;
        }
    }
}

// The published issuer and the one asked for must match exactly once trailing slashes are dropped
// from both. A difference in host case, scheme, an explicit default port, an extra path segment or
// a lookalike host each counts as another server.
TEST_F(OAuthClientTest, DiscoveryUsesOnlyMetadataNamingTheIssuerAskedFor) {
    struct Case {
        std::string_view asked;
        std::string_view published;
        bool usesAnswer;
    };
    const Case cases[] = {
        {"https://drive.example/", "https://drive.example", true},
        {"https://drive.example", "https://drive.example/", true},
        {"https://drive.example", "https://drive.example", true},
        {"https://x.example/tenant/", "https://x.example/tenant", true},
        // Another server's metadata (a mix-up): nothing but trailing "/"s is forgiven.
        {"https://drive.example/", "https://evil.example", false},
        {"https://drive.example/", "https://drive.example.evil.example", false},
        {"https://drive.example/", "https://drive.example/other", false},
        {"https://x.example/tenant", "https://x.example", false},
        {"https://drive.example/", "https://Drive.example", false},
        {"https://drive.example/", "http://drive.example", false},
        {"https://drive.example/", "https://drive.example:443", false},
        {"https://drive.example/", "", false},
    };
    const std::string_view endpoints = R"("authorization_endpoint":"https://auth.example/a",
        "token_endpoint":"https://auth.example/t","revocation_endpoint":"https://auth.example/r")";
    for (const auto& c : cases) {
        const std::string body = metadataOf(c.published, endpoints);
        auto transport = std::make_shared<FakeTransport>();
        transport->answer(200, body);
        const ServerMetadata meta = OAuthClient(transport, url(c.asked)).discover();
        EXPECT_EQ(meta, c.usesAnswer ? json::decodeDocument(body, ServerMetadata::decode)
                                     : ServerMetadata::fallback(url(c.asked)))
            << c.asked << " published " << c.published;
    }
}

TEST_F(OAuthClientTest, DiscoveryRequestsTheWellKnownPathUnderTheIssuersPath) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://drive.example", "https://drive.example/.well-known/oauth-authorization-server"},
        {"https://drive.example/", "https://drive.example/.well-known/oauth-authorization-server"},
        {"https://x.example/tenant/", "https://x.example/tenant/.well-known/oauth-authorization-server"},
    };
    for (auto [issuer, expected] : cases) {
        auto transport = std::make_shared<FakeTransport>();
        transport->answer(404);
        // The 404 makes discovery fall back; only the recorded request matters here, so the result
        // is discarded.
        static_cast<void>(OAuthClient(transport, url(issuer)).discover());
        EXPECT_EQ(transport->request(0),
                  (HTTPRequest{"GET", std::string(expected), {{"Accept", "application/json"}}, std::nullopt}));
    }
}

// Unlike an HTTP error status, a failure of the transport itself propagates instead of giving the
// fallback.
TEST_F(OAuthClientTest, DiscoveryTransportFailureIsThrownNotReplacedByTheFallback) {
    transport->fail(DriveError::transport("offline"));
    EXPECT_THROW(static_cast<void>(client.discover()), DriveError);
}

TEST_F(OAuthClientTest, RegistrationPostsTheFixedBodyToTheFallbackEndpointWhenNoneIsKnown) {
    // With no registration_endpoint the client still posts to issuer + "/oauth/register". A 201 is
    // accepted; the JSON body has sorted keys, escapes "/" as "\/", passes the non-ASCII name
    // through and asks for both grant types, the code response type, the loopback redirect URI and
    // "drive offline_access".
    meta.registration_endpoint.reset();
    transport->answer(201, R"({"client_id":"c-1","redirect_uris":["http://127.0.0.1/callback"]})");
    ClientRegistration registration = client.registerClient(meta, "Orvel Drive для Mac");
    EXPECT_EQ(registration, (ClientRegistration{"c-1", std::vector<std::string>{"http://127.0.0.1/callback"}}));
    EXPECT_EQ(transport->request(0),
              (HTTPRequest{"POST",
                           "https://drive.example/oauth/register",
                           {{"Accept", "application/json"}, {"Content-Type", "application/json"}},
                           R"({"client_name":"Orvel Drive для Mac","grant_types":["authorization_code",)"
                           R"("refresh_token"],"redirect_uris":["http:\/\/127.0.0.1\/callback"],)"
                           R"("response_types":["code"],"scope":"drive offline_access",)"
                           R"("token_endpoint_auth_method":"none"})"}));
}

TEST_F(OAuthClientTest, RegistrationFailures) {
    transport->answer(400, R"({"error":"invalid_client_metadata"})");
    EXPECT_EQ(thrown<OAuthError>([&] { return client.registerClient(meta, "n"); }),
              OAuthError::server(400, "invalid_client_metadata"));
    // A success status still fails when client_id is missing, and the decoder's error comes out
    // rather than an OAuthError.
    transport->answer(200, R"({"redirect_uris":[]})");
    EXPECT_THROW(static_cast<void>(client.registerClient(meta, "n")), json::DecodeError);
}

AuthorizationRequest signInRequest() {
    // The "+" and "/" in the verifier test the form encoding of the token request.
    return AuthorizationRequest("client-1", "http://127.0.0.1:5000/callback", PKCE("verifier+/"), "state-1");
}

TEST_F(OAuthClientTest, ExchangeSendsTheCodeAndVerifierAndDatesTheNewTokens) {
    transport->answer(200, R"({"access_token":"A","token_type":"Bearer"})");
    // The answer has no expires_in, scope or refresh_token, so expiry defaults to now + 3600, the
    // scope to the requested "drive offline_access", the refresh token stays empty and the client
    // id comes from the request. The form body percent-encodes every reserved character, including
    // the whole redirect URI.
    Tokens tokens = client.exchange("co de", signInRequest(), meta);
    EXPECT_EQ(tokens, (Tokens{"A", std::nullopt, now + 3600, "client-1", "drive offline_access"}));
    EXPECT_EQ(transport->request(0),
              (HTTPRequest{"POST",
                           "https://drive.example/oauth/token",
                           {{"Accept", "application/json"}, {"Content-Type", "application/x-www-form-urlencoded"}},
                           "grant_type=authorization_code&code=co%20de&code_verifier=verifier%2B%2F"
                           "&client_id=client-1&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback"}));
}

TEST_F(OAuthClientTest, TokenEndpointAcceptsExactly200) {
    const std::string valid = R"({"access_token":"A"})";
    // Even with a valid body, any status but 200 becomes a server error carrying only the status,
    // since the body has no error member.
    for (int status : {201, 204, 400, 500}) {
        transport->answer(status, valid);
        EXPECT_EQ(thrown<OAuthError>([&] { client.exchange("c", signInRequest(), meta); }), OAuthError::server(status));
    }
    transport->answer(200, R"({"token_type":"Bearer"})");
    EXPECT_THROW(client.exchange("c", signInRequest(), meta), json::DecodeError);
}

// Expired ten seconds before `now`, with a refresh token to send.
const Tokens current{"old-access", "old-refresh", now - 10, "client-1", "drive"};

TEST_F(OAuthClientTest, RefreshKeepsWhatTheAnswerLeavesOut) {
    transport->answer(200, R"({"access_token":"A2"})");
    // An answer holding only an access token keeps the old refresh token, client id and scope; the
    // body carries grant type, refresh token and client id in that order.
    EXPECT_EQ(client.refresh(current, meta), (Tokens{"A2", "old-refresh", now + 3600, "client-1", "drive"}));
    EXPECT_EQ(*transport->request(0).body, "grant_type=refresh_token&refresh_token=old-refresh&client_id=client-1");

    // Members that are present replace the old ones; expires_in 0 gives expiresAt = now, which is
    // already stale at now − 1 because freshness ends 60 s before expiry.
    transport->answer(200, R"({"access_token":"A3","refresh_token":"R3","scope":"s","expires_in":0})");
    Tokens rotated = client.refresh(current, meta);
    EXPECT_EQ(rotated, (Tokens{"A3", "R3", now, "client-1", "s"}));
    EXPECT_FALSE(rotated.isFresh(at(now - 1)));
}

TEST(TokenResponse, LifetimeIsAWholeNumberHoweverItIsWritten) {
    auto lifetime = [](std::string_view expiresIn) {
        std::string text = R"({"access_token":"a","expires_in":)" + std::string(expiresIn) + "}";
        return json::decodeDocument(text, [](const json::Value& value) { return TokenResponse::decode(value); })
            .expires_in;
    };
    // A number with no fractional part counts in any notation, so 3.6e3 gives 3600, and null means
    // absent; a fraction, a string, the out-of-range 1e300 and a boolean are all rejected.
    EXPECT_EQ(lifetime("3600"), 3600);
    EXPECT_EQ(lifetime("3600.0"), 3600);
    EXPECT_EQ(lifetime("3.6e3"), 3600);
    EXPECT_EQ(lifetime("null"), std::nullopt);
    for (std::string_view rejected : {"3600.5", "\"3600\"", "1e300", "true"}) {
        EXPECT_THROW(lifetime(rejected), json::DecodeError) << rejected;
    }
}

TEST_F(OAuthClientTest, RefreshWithoutARefreshTokenSendsNothing) {
    Tokens withoutRefresh = current;
    withoutRefresh.refreshToken.reset();
    // Fails with invalidGrant before any request is sent.
    EXPECT_EQ(thrown<OAuthError>([&] { return client.refresh(withoutRefresh, meta); }), OAuthError::invalidGrant());
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(OAuthClientTest, RevocationNamesTheClientAndNeverFails) {
    // Three queued outcomes (a 500, a 400 with an error body and a thrown transport failure) feed
    // the three revokes, and none of them reaches the caller.
    transport->answer(500).answer(400, R"({"error":"invalid_request"})").fail(std::runtime_error("unreachable"));
    client.revoke("tok en", "client+1", meta);
    client.revoke("t2", "client-1", meta);
    client.revoke("t3", "client-1", meta);
    ASSERT_EQ(transport->requestCount(), 3u);
    // The revoke request has only a Content-Type header, and its form body holds the token and
    // client id, each percent-encoded.
    EXPECT_EQ(transport->request(0), (HTTPRequest{"POST",
                                                  "https://drive.example/oauth/revoke",
                                                  {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                  "token=tok%20en&client_id=client%2B1"}));

    // With no revocation endpoint, revoke sends nothing; unlike registration, it has no fallback
    // path.
    meta.revocation_endpoint.reset();
    client.revoke("t4", "client-1", meta);
    EXPECT_EQ(transport->requestCount(), 3u);
}

TEST(OAuthError, IsBuiltFromTheAnswer) {
    struct Case {
        int status;
        std::string_view body;
        OAuthError expected;
    };
    // An "invalid_grant" code maps to invalidGrant whatever the status or description. A body that
    // is not JSON, is not an object, has a non-string error or has no error at all gives
    // server(status) alone, and any other code keeps its code and description.
    const Case cases[] = {
        {400, R"({"error":"invalid_grant"})", OAuthError::invalidGrant()},
        {401, R"({"error":"invalid_grant","error_description":"gone"})", OAuthError::invalidGrant()},
        {400, "<html>Bad</html>", OAuthError::server(400)},
        {400, "[]", OAuthError::server(400)},
        {400, R"({"error":5})", OAuthError::server(400)},
        {503, R"({"error":"temporarily_unavailable","error_description":"later"})",
         OAuthError::server(503, "temporarily_unavailable", "later")},
        {500, "{}", OAuthError::server(500)},
    };
    for (const auto& [status, body, expected] : cases) {
        EXPECT_EQ(OAuthError::from(status, body), expected) << status << " " << body;
    }
}

TEST(OAuthError, TextCarriesStatusAndCodeButNotTheDescription) {
    auto error = OAuthError::from(400, R"({"error":"invalid_request","error_description":"code abc123 expired"})");
    // The description, which here holds a code value, is left out of the message; the status and
    // error code stay in.
    EXPECT_EQ(std::string(error.what()), "authorization server error 400 (invalid_request)");
}

TEST(Tokens, JSONFormLeavesOutAMissingRefreshTokenAndNeedsTheClientId) {
    // Keys come out sorted and in camelCase, "/" is escaped as "\/", and the absent refresh token
    // gets no key at all; decoding the text gives back equal tokens.
    const Tokens tokens{"a/b", std::nullopt, 1700000000, "c", "drive offline_access"};
    const std::string text = tokens.encoded();
    EXPECT_EQ(text, R"({"accessToken":"a\/b","clientId":"c","expiresAt":1700000000,"scope":"drive offline_access"})");
    EXPECT_EQ(json::decodeDocument(text, Tokens::decode), tokens);
    // Without clientId the stored form does not decode.
    EXPECT_THROW(
        static_cast<void>(json::decodeDocument(R"({"accessToken":"a","expiresAt":1,"scope":"s"})", Tokens::decode)),
        json::DecodeError);
}

TEST(Tokens, FreshUntilSixtySecondsBeforeExpiry) {
    // Tokens stay fresh while the time is strictly before expiresAt − 60, so 939.999 < 940 is
    // fresh and 940 is not.
    const Tokens tokens{"a", "r", 1000, "c", "s"};
    EXPECT_TRUE(tokens.isFresh(at(939)));
    EXPECT_TRUE(tokens.isFresh(at(939.999)));
    EXPECT_FALSE(tokens.isFresh(at(940)));
    EXPECT_FALSE(tokens.isFresh(at(2000)));
}

}  // namespace
}  // namespace orvel
