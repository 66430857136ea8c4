/*
 * Checks how the fake service's drive API treats the Authorization header, using GET
 * /api/drive/usage as the request under test. Each case builds its headers against the running
 * service: it issues tokens, advances the service clock or revokes a token before the request is
 * sent. Then the test compares the status and, for every refusal, the WWW-Authenticate challenge.
 */
#include "tests/fake_service_tests/wire_client.h"
#include "tests/support/fake_service/fake_drive_service.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel::fake {
namespace {

using testing::Answer;
using testing::WireClient;

class BearerTest : public ::testing::Test {
protected:
    // A new httplib client is opened per request. A failed request yields a default Answer rather
    // than dereferencing an empty Result.
    Answer usageWith(const httplib::Headers& headers) {
        httplib::Client client(service.baseURL());
        const httplib::Result result = client.Get("/api/drive/usage", headers);
        return result ? Answer{result->status, result->body, result->headers} : Answer{};
    }

    // gtest builds a new fixture for each test, so every test starts with its own service, clock
    // and tokens.
    FakeDriveService service;
};

TEST_F(BearerTest, EveryDriveRequestNeedsALiveAccessToken) {
    struct Case {
        const char* what;
        std::function<httplib::Headers(FakeDriveService&)> headers;
        int status;
    };
    const auto bearer = [](const std::string& token) { return httplib::Headers{{"Authorization", "Bearer " + token}}; };
    // The bearer scheme is matched in any letter case. A missing, unknown, non-Bearer, expired or
    // revoked token gives 401, while a live token that lacks the drive scope gives 403.
    const std::vector<Case> cases = {
        {"valid", [&](FakeDriveService& s) { return bearer(s.auth().issueTokens().accessToken); }, 200},
        {"scheme in other case",
         [&](FakeDriveService& s) {
             return httplib::Headers{{"Authorization", "bearer " + s.auth().issueTokens().accessToken}};
         },
         200},
        {"missing", [](FakeDriveService&) { return httplib::Headers{}; }, 401},
        {"unknown", [&](FakeDriveService&) { return bearer("made-up"); }, 401},
        {"not bearer",
         [](FakeDriveService& s) {
             return httplib::Headers{{"Authorization", "Basic " + s.auth().issueTokens().accessToken}};
         },
         401},
        {"expired",
         [&](FakeDriveService& s) {
             const std::string token = s.auth().issueTokens().accessToken;
             // The request is expected to fail one hour after issue, so the default lifetime must
             // be at most 3600 seconds.
             s.clock().advance(std::chrono::seconds(3600));
             return bearer(token);
         },
         401},
        {"revoked",
         [&](FakeDriveService& s) {
             const IssuedTokens issued = s.auth().issueTokens();
             s.auth().revoke(issued.accessToken, issued.clientId);
             return bearer(issued.accessToken);
         },
         401},
        {"without the drive scope",
         [&](FakeDriveService& s) { return bearer(s.auth().issueTokens(std::nullopt, "offline_access").accessToken); },
         403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer = usageWith(c.headers(service));
        EXPECT_EQ(answer.status, c.status) << answer.body;
        // Both 401 and 403 answers must carry a challenge starting with "Bearer".
        if (c.status != 200) {
            EXPECT_TRUE(answer.header("WWW-Authenticate").starts_with("Bearer"));
        }
    }
}

TEST_F(BearerTest, AccessTokenLifetimeIsSettableAndEndsAtItsExpiry) {
    service.auth().setAccessTokenLifetime(std::chrono::seconds(60));
    const IssuedTokens tokens = service.auth().issueTokens();
    EXPECT_EQ(tokens.expiresIn, 60);
    const httplib::Headers headers{{"Authorization", "Bearer " + tokens.accessToken}};

    // With a 60-second lifetime, 59 seconds in is still accepted. At exactly 60 seconds the token
    // is refused, so expiry includes its own instant.
    service.clock().advance(std::chrono::seconds(59));
    EXPECT_EQ(usageWith(headers).status, 200);
    service.clock().advance(std::chrono::seconds(1));
    const Answer expired = usageWith(headers);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.header("WWW-Authenticate"), "Bearer realm=\"orvel\", error=\"invalid_token\"");
}

}  // namespace
}  // namespace orvel::fake
