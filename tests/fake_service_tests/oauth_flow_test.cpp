/*
 * Drives the fake service's OAuth authorization server over HTTP as a loopback client would:
 * dynamic registration, the authorization request with PKCE S256, the code exchange, refresh and
 * revocation. OAuthFlowTest plays the browser by reading the 302 Location from /oauth/authorize
 * instead of following it. Its helpers build every request from the fixture's verifier, state and
 * redirect. Case tables change one parameter or step at a time and check the error code, and for
 * refused codes they also check that the code is dead afterwards. TokenTest skips the browser and
 * starts from tokens the auth part issues directly, to test rotation, reuse and revocation rules.
 */
#include "tests/fake_service_tests/wire_client.h"
#include "tests/support/fake_service/crypto.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/fake_service/request_params.h"
#include "tests/support/fake_service/url_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvel::fake {
namespace {

using testing::Answer;
using testing::WireClient;

// The query of a redirect location; empty when it is not a redirect to `redirect`.
Params redirectParams(const Answer& answer, const std::string& redirect) {
    const std::string location = answer.header("Location");
    if (answer.status != 302 || !location.starts_with(redirect + "?")) return {};
    // When uniqueParams yields no value, the helper returns empty params, which callers see as a
    // missing code or state.
    return uniqueParams(location.substr(redirect.size() + 1)).value_or(Params{});
}

class OAuthFlowTest : public ::testing::Test {
public:  // the case tables below drive the fixture from lambdas
    std::string registerClient(const std::string& redirect = "http://127.0.0.1/callback") {
        // The registered redirect has no port, yet authorization below uses port 49152 and is
        // accepted, so loopback redirects are matched without comparing ports.
        const Answer answer = wire.post("/oauth/register", {{"client_name", "Orvel Drive для Mac"},
                                                            {"redirect_uris", {redirect}},
                                                            {"grant_types", {"authorization_code", "refresh_token"}},
                                                            {"response_types", {"code"}},
                                                            {"token_endpoint_auth_method", "none"},
                                                            {"scope", "drive offline_access"}});
        EXPECT_EQ(answer.status, 201) << answer.body;
        // at() throws if the reply lacks client_id, so a failed registration surfaces as an
        // exception right after the status expectation.
        return answer.json().at("client_id").get<std::string>();
    }

    // Tests patch entries by index, so this order is relied on: 0 response_type, 2 redirect_uri, 3
    // scope, 5 code_challenge, 6 code_challenge_method.
    std::vector<std::pair<std::string, std::string>> authorizationQuery(const std::string& clientId) const {
        return {{"response_type", "code"},         {"client_id", clientId}, {"redirect_uri", redirect},
                {"scope", "drive offline_access"}, {"state", state},        {"code_challenge", pkceChallenge(verifier)},
                {"code_challenge_method", "S256"}};
    }

    Answer authorize(const std::vector<std::pair<std::string, std::string>>& query) {
        return wire.get("/oauth/authorize?" + formEncode(query));
    }

    // The browser's part: follow the authorization page to the loopback redirect.
    std::string authorizationCode(const std::string& clientId) {
        const Params params = redirectParams(authorize(authorizationQuery(clientId)), redirect);
        // A missing state reads as an empty string, so a redirect without state fails this check
        // instead of throwing.
        EXPECT_EQ(params.count("state") ? params.at("state") : "", state);
        // An empty string comes back when no code was issued, and the exchange that follows then
        // fails on its own.
        return params.count("code") ? params.at("code") : "";
    }

    Answer exchange(const std::string& code, const std::string& codeVerifier, const std::string& clientId,
                    const std::string& redirectURI) {
        return wire.postForm("/oauth/token", {{"grant_type", "authorization_code"},
                                              {"code", code},
                                              {"code_verifier", codeVerifier},
                                              {"client_id", clientId},
                                              {"redirect_uri", redirectURI}});
    }

    FakeDriveService service;
    WireClient wire{service.baseURL()};
    // The verifier and state are fresh for each test. The challenge sent to /authorize is always
    // derived from this verifier, so the exchange must present it unchanged.
    const std::string verifier = randomToken(32);
    const std::string state = randomToken(16);
    // The exchange must repeat this exact URI, port included, as the other-port case below shows.
    const std::string redirect = "http://127.0.0.1:49152/callback";
};

TEST_F(OAuthFlowTest, MetadataNamesTheServiceAsIssuerWithItsEndpoints) {
    const Answer answer = wire.get("/.well-known/oauth-authorization-server");
    ASSERT_EQ(answer.status, 200);
    const nlohmann::json metadata = answer.json();
    const std::string& base = service.baseURL();
    EXPECT_EQ(metadata["issuer"], base);
    EXPECT_EQ(metadata["authorization_endpoint"], base + "/oauth/authorize");
    EXPECT_EQ(metadata["token_endpoint"], base + "/oauth/token");
    EXPECT_EQ(metadata["registration_endpoint"], base + "/oauth/register");
    EXPECT_EQ(metadata["revocation_endpoint"], base + "/oauth/revoke");
    // S256 is the only advertised method, which matches the refusal of plain further down.
    EXPECT_EQ(metadata["code_challenge_methods_supported"], nlohmann::json({"S256"}));
}

TEST_F(OAuthFlowTest, CodeWithTheRightVerifierBuysTokensThatOpenTheDrive) {
    const std::string clientId = registerClient();
    EXPECT_EQ(service.auth().client(clientId)->redirectURIs, std::vector<std::string>{"http://127.0.0.1/callback"});

    const Answer answer = exchange(authorizationCode(clientId), verifier, clientId, redirect);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.header("Cache-Control"), "no-store");
    const nlohmann::json tokens = answer.json();
    EXPECT_EQ(tokens["token_type"], "Bearer");
    // 3600 is the access token lifetime in seconds.
    EXPECT_EQ(tokens["expires_in"], 3600);
    EXPECT_EQ(tokens["scope"], "drive offline_access");
    EXPECT_TRUE(service.auth().isRefreshTokenActive(tokens["refresh_token"]));

    wire.setBearer(tokens["access_token"].get<std::string>());
    EXPECT_EQ(wire.get("/api/drive/usage").status, 200);
}

TEST_F(OAuthFlowTest, ExchangeRefusesWhatDoesNotMatchTheAuthorizationAndBurnsTheCode) {
    struct Case {
        const char* what;
        // Each case receives the fixture, a fresh code and the client that code was issued to, and
        // sends its own mismatching exchange.
        std::function<Answer(OAuthFlowTest&, const std::string& code, const std::string& clientId)> exchange;
        int status;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"wrong verifier",
         [](OAuthFlowTest& t, const std::string& code, const std::string& clientId) {
             return t.exchange(code, randomToken(32), clientId, t.redirect);
         },
         400, "invalid_grant"},
        {"missing verifier",
         [](OAuthFlowTest& t, const std::string& code, const std::string& clientId) {
             return t.wire.postForm("/oauth/token", {{"grant_type", "authorization_code"},
                                                     {"code", code},
                                                     {"client_id", clientId},
                                                     {"redirect_uri", t.redirect}});
         },
         400, "invalid_grant"},
        {"verifier sent as the challenge",
         [](OAuthFlowTest& t, const std::string& code, const std::string& clientId) {
             // The challenge itself is not a valid verifier; the service must hash what it
             // receives before comparing.
             return t.exchange(code, pkceChallenge(t.verifier), clientId, t.redirect);
         },
         400, "invalid_grant"},
        {"redirect URI on another port",
         [](OAuthFlowTest& t, const std::string& code, const std::string& clientId) {
             return t.exchange(code, t.verifier, clientId, "http://127.0.0.1:49153/callback");
         },
         400, "invalid_grant"},
        {"another registered client",
         [](OAuthFlowTest& t, const std::string& code, const std::string&) {
             // The code belongs to clientId, so exchanging it under a second, freshly registered
             // client must fail.
             return t.exchange(code, t.verifier, t.registerClient(), t.redirect);
         },
         400, "invalid_grant"},
        {"expired code",
         [](OAuthFlowTest& t, const std::string& code, const std::string& clientId) {
             // Moving the service's own clock makes 11 minutes pass instantly, which is beyond the
             // code lifetime the service enforces.
             t.service.clock().advance(std::chrono::minutes(11));
             return t.exchange(code, t.verifier, clientId, t.redirect);
         },
         400, "invalid_grant"},
        {"unknown client",
         [](OAuthFlowTest& t, const std::string& code, const std::string&) {
             // An unknown client is a client authentication failure, so the answer is 401 with
             // invalid_client instead of 400.
             return t.exchange(code, t.verifier, "nobody", t.redirect);
         },
         401, "invalid_client"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case registers its own client and takes a fresh code, so a code burned in one case
        // cannot affect the next.
        const std::string clientId = registerClient();
        const std::string code = authorizationCode(clientId);
        const Answer refused = c.exchange(*this, code, clientId);
        EXPECT_EQ(refused.status, c.status) << refused.body;
        EXPECT_EQ(refused.json()["error"], c.error);
        // The unknown-client case is left out of the burn check.
        if (c.status == 400) {
            // Even the correct verifier, client and redirect fail now, so one refused attempt uses
            // up the code.
            EXPECT_EQ(exchange(code, verifier, clientId, redirect).status, 400) << "a refused code stays refused";
        }
    }
}

TEST_F(OAuthFlowTest, ACodeReplayIsRefusedAndRevokesTheTokensItBought) {
    const std::string clientId = registerClient();
    const std::string code = authorizationCode(clientId);
    const nlohmann::json tokens = exchange(code, verifier, clientId, redirect).json();

    // Replaying a spent code fails and also revokes both tokens the first exchange returned.
    const Answer replay = exchange(code, verifier, clientId, redirect);
    EXPECT_EQ(replay.status, 400);
    EXPECT_EQ(replay.json()["error"], "invalid_grant");
    EXPECT_FALSE(service.auth().isAccessTokenActive(tokens["access_token"]));
    EXPECT_FALSE(service.auth().isRefreshTokenActive(tokens["refresh_token"]));
}

TEST_F(OAuthFlowTest, AuthorizationNeverRedirectsToAnUnregisteredOrNonLoopbackURI) {
    const std::string clientId = registerClient();
    for (const char* uri : {"http://127.0.0.1:5000/other", "http://localhost:5000/callback",
                            "https://127.0.0.1:5000/callback", "http://127.0.0.1.evil.example/callback",
                            "http://127.0.0.1:5000/callback#x", "http://127.0.0.1:99999/callback", ""}) {
        SCOPED_TRACE(uri);
        auto query = authorizationQuery(clientId);
        // Index 2 is redirect_uri in authorizationQuery's order.
        query[2].second = uri;
        const Answer answer = authorize(query);
        EXPECT_EQ(answer.status, 400);
        // A bad redirect is answered directly with 400 and no Location, so nothing is sent to that
        // URI.
        EXPECT_EQ(answer.header("Location"), "");
    }
    auto unknownClient = authorizationQuery("nobody");
    // An unknown client_id is likewise refused without a redirect.
    EXPECT_EQ(authorize(unknownClient).status, 400);

    for (const char* uri : {"http://127.0.0.1:1/callback", "http://127.0.0.1:65535/callback"}) {
        auto query = authorizationQuery(clientId);
        query[2].second = uri;
        // 1 and 65535 are the two ends of the valid port range, and both must yield a code.
        EXPECT_TRUE(redirectParams(authorize(query), uri).count("code")) << uri;
    }
}

TEST_F(OAuthFlowTest, LaterRefusalsGoBackToTheClientWithItsState) {
    struct Case {
        const char* what;
        std::size_t param;  // index into the authorization query; npos: deny on the page
        const char* value;
        const char* error;
    };
    // Indices follow authorizationQuery: 5 empties code_challenge, 6 sets the method to plain, 3
    // adds an unknown word to the scope, and 0 switches response_type to the implicit value.
    const std::vector<Case> cases = {
        {"user denies", std::string::npos, "", "access_denied"},
        {"no challenge", 5, "", "invalid_request"},
        {"plain method", 6, "plain", "invalid_request"},
        {"unknown scope", 3, "drive admin", "invalid_scope"},
        {"implicit flow", 0, "token", "unsupported_response_type"},
    };
    const std::string clientId = registerClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto query = authorizationQuery(clientId);
        if (c.param == std::string::npos) service.auth().setDenyAuthorization(true);
        else query[c.param].second = c.value;
        // Once the client and redirect are valid, these errors go back as a 302 to the redirect,
        // carrying error and state.
        const Params params = redirectParams(authorize(query), redirect);
        // Denial is a service setting, not a query parameter, so it is reset at once to keep later
        // cases from being denied.
        service.auth().setDenyAuthorization(false);
        EXPECT_EQ(params.count("error") ? params.at("error") : "", c.error);
        EXPECT_EQ(params.count("state") ? params.at("state") : "", state);
        EXPECT_FALSE(params.count("code"));
    }
}

TEST_F(OAuthFlowTest, ADenialRedirectWritesTheSpacesOfItsDescriptionAsPlusSigns) {
    const std::string clientId = registerClient();
    service.auth().setDenyAuthorization(true);
    const Answer answer = authorize(authorizationQuery(clientId));
    // The query writes each space as '+' and puts the parameters in the order error,
    // error_description, state.
    EXPECT_EQ(answer.header("Location"),
              redirect + "?error=access_denied&error_description=The+user+denied+access&state=" + state);
}

TEST_F(OAuthFlowTest, RegistrationTakesOnlyPublicClientsWithLoopbackRedirects) {
    // A non-loopback redirect fails with invalid_redirect_uri even when no other metadata is
    // given.
    const Answer remote = wire.post("/oauth/register", {{"redirect_uris", {"https://evil.example/callback"}}});
    EXPECT_EQ(remote.status, 400);
    EXPECT_EQ(remote.json()["error"], "invalid_redirect_uri");

    // Asking for client_secret_basic declares a confidential client, and registration refuses it
    // with invalid_client_metadata.
    const Answer confidential = wire.post("/oauth/register", {{"redirect_uris", {"http://127.0.0.1/callback"}},
                                                              {"token_endpoint_auth_method", "client_secret_basic"}});
    EXPECT_EQ(confidential.status, 400);
    EXPECT_EQ(confidential.json()["error"], "invalid_client_metadata");
}

// ---- tokens issued directly ----

class TokenTest : public ::testing::Test {
protected:
    Answer refresh(const std::string& refreshToken, const std::string& clientId) {
        return wire.postForm(
            "/oauth/token",
            {{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", clientId}});
    }

    FakeDriveService service;
    WireClient wire{service.baseURL()};
    // Declared after service, so issueTokens runs on a service that is already built, and each
    // TokenTest starts with one issued set of tokens.
    const IssuedTokens tokens = service.auth().issueTokens();
};

TEST_F(TokenTest, RefreshRotatesAndAReusedRefreshTokenEndsTheWholeFamily) {
    const Answer first = refresh(tokens.refreshToken, tokens.clientId);
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string newRefresh = first.json()["refresh_token"];
    const std::string newAccess = first.json()["access_token"];
    // Refresh rotates: a new refresh token replaces the one presented.
    EXPECT_NE(newRefresh, tokens.refreshToken);
    EXPECT_TRUE(service.auth().isAccessTokenActive(newAccess));

    // Presenting the already rotated token counts as reuse. It fails and also ends the successor
    // refresh token and its access token.
    const Answer reuse = refresh(tokens.refreshToken, tokens.clientId);
    EXPECT_EQ(reuse.status, 400);
    EXPECT_EQ(reuse.json()["error"], "invalid_grant");
    EXPECT_EQ(refresh(newRefresh, tokens.clientId).status, 400) << "reuse must revoke the rotated successor";
    EXPECT_FALSE(service.auth().isAccessTokenActive(newAccess));
}

TEST_F(TokenTest, RefreshBelongsToTheClientItWasIssuedTo) {
    const IssuedTokens other = service.auth().issueTokens();
    // A refresh token presented under another client's id fails as invalid_grant, not as a client
    // error.
    const Answer answer = refresh(tokens.refreshToken, other.clientId);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json()["error"], "invalid_grant");
}

TEST_F(TokenTest, RevocationStopsTheRevokedTokenAndARevokedRefreshTokenEndsItsAccessTokens) {
    struct Case {
        const char* what;
        bool revokeRefresh;
        std::vector<std::pair<std::string, std::string>> extra;
    };
    for (const Case& c : std::vector<Case>{{"access token", false, {}},
                                           {"access token with hint", false, {{"token_type_hint", "access_token"}}},
                                           {"refresh token", true, {{"token_type_hint", "refresh_token"}}}}) {
        SCOPED_TRACE(c.what);
        const IssuedTokens issued = service.auth().issueTokens();
        std::vector<std::pair<std::string, std::string>> form{
            {"token", c.revokeRefresh ? issued.refreshToken : issued.accessToken}, {"client_id", issued.clientId}};
        // The hint is optional; the access token is found both with and without it.
        form.insert(form.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(wire.postForm("/oauth/revoke", form).status, 200);

        wire.setBearer(issued.accessToken);
        EXPECT_EQ(wire.get("/api/drive/usage").status, 401);
        // In the access-token cases this refresh succeeds and rotates, which cannot disturb the
        // next case because each case issues its own tokens.
        EXPECT_EQ(refresh(issued.refreshToken, issued.clientId).status, c.revokeRefresh ? 400 : 200);
    }
    // An unknown token is still answered with 200, so revocation does not reveal whether a token
    // existed.
    EXPECT_EQ(wire.postForm("/oauth/revoke", {{"token", "never-issued"}, {"client_id", tokens.clientId}}).status, 200);
}

TEST_F(TokenTest, RevocationIsRefusedAndRevokesNothingUnlessTheTokensOwnClientNamesItself) {
    const IssuedTokens other = service.auth().issueTokens();
    struct Case {
        const char* what;
        std::optional<std::string> clientId;
        int status;
        const char* error;
    };
    // A missing or empty client_id is a malformed request (400), a known but different client is
    // unauthorized_client (400), and an unknown client fails authentication (401).
    const std::vector<Case> cases = {
        {"no client_id", std::nullopt, 400, "invalid_request"},
        {"empty client_id", "", 400, "invalid_request"},
        {"another client's id", other.clientId, 400, "unauthorized_client"},
        {"unknown client", "nobody", 401, "invalid_client"},
    };
    for (const Case& c : cases) {
        // Both the refresh and the access token are tried in each case, refresh first.
        for (const std::string& token : {tokens.refreshToken, tokens.accessToken}) {
            SCOPED_TRACE(std::string(c.what) + (token == tokens.accessToken ? ", access token" : ", refresh token"));
            std::vector<std::pair<std::string, std::string>> form{{"token", token}};
            if (c.clientId) form.emplace_back("client_id", *c.clientId);
            const Answer refused = wire.postForm("/oauth/revoke", form);
            EXPECT_EQ(refused.status, c.status) << refused.body;
            EXPECT_EQ(refused.json()["error"], c.error);
        }
    }
    // After all eight refused attempts (four cases times two tokens) both tokens stay active, and
    // a refresh still works.
    EXPECT_TRUE(service.auth().isAccessTokenActive(tokens.accessToken));
    EXPECT_TRUE(service.auth().isRefreshTokenActive(tokens.refreshToken));
    EXPECT_EQ(refresh(tokens.refreshToken, tokens.clientId).status, 200);
}

TEST(PKCE, ChallengeIsTheS256TransformOfTheVerifier) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // 43 matches the unpadded base64url length of 32 bytes: 256 bits at 6 bits per character is
    // 42.67, rounded up.
    EXPECT_EQ(randomToken(32).size(), 43u);
}

}  // namespace
}  // namespace orvel::fake
