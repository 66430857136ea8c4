/*
 * Tests the sign-in flow end to end against a fake drive service reached through a real curl
 * transport, with a FetchingBrowser that fetches the authorization page and follows its redirect
 * to the flow's loopback listener. Each test builds a fresh SignInFlow from the fixture's settings
 * and checks several things: the tokens the service holds active, the client ID kept per issuer in
 * shared state, the page the browser was finally shown, and request counts at the service's OAuth
 * endpoints. A parameterized suite covers the ways a run ends without tokens. A last test swaps in
 * a fake transport to try an issuer that is neither https nor http.
 */
#include <functional>
#include <future>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "Orvel_Drive/SignIn/sign_in_flow.h"
#include "platform/preferences.h"
#include "shared/transport/curl_transport.h"
#include "tests/Orvel_Drive/SignIn/loopback_client.h"
#include "tests/Orvel_Drive/SignIn/sign_in_test_support.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/fake_transport.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown.h"

namespace orvel::app {
namespace {

using namespace std::chrono_literals;

// Substring test used on page bodies; an empty part always matches.
bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The fake service over the real transport, shared status in a folder of
// the test's own, and a browser played by the transport.
class SignInFlowTest : public testing::Test {
protected:
    fake::FakeDriveService service;
    test::TempFolder preferences;
    // Backed by a preferences suite inside this fixture's own temporary folder, so client IDs kept
    // by one test do not carry over to the next.
    SharedState state{Preferences::suite(preferences.path(), "group.test")};
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlTransport>(userAgent("signin-test"));
    // Members are initialised in declaration order, so the service and transport above exist
    // before the issuer and browser are built from them.
    URL issuer = URL::parse(service.baseURL()).value();
    // The default opener, sending its page fetches over the same transport as the flow.
    std::shared_ptr<test::FetchingBrowser> browser = std::make_shared<test::FetchingBrowser>(transport);

    // The account's e-mail shows as the owner of what it keeps.
    void SetUp() override { service.drive().addFolder("personal", "Projects"); }

    // An opener passed in replaces the fetching browser; with none, the fixture's browser is used.
    // Tests that need other timeouts change them on the returned copy.
    SignInFlow::Settings settings(std::shared_ptr<URLOpener> opener = nullptr) {
        return SignInFlow::Settings{
            .transport = transport,
            .issuer = issuer,
            .state = state,
            .pages = test::testPages(),
            .browser = opener ? std::move(opener) : browser,
        };
    }

    // A new flow per call, sharing the service, shared state and browser with every other call in
    // the test.
    SignInFlow::Result signIn() { return SignInFlow(settings()).run(); }
};

// The first run registers a client and keeps its ID under the service's base URL. The second run
// finds that ID and reuses it, so /oauth/register is counted once. The page fills the connectedTo
// text's placeholder with the e-mail inside a span.
TEST_F(SignInFlowTest, SignsInThroughTheBrowserAndRegistersOncePerIssuer) {
    const SignInFlow::Result first = signIn();
    EXPECT_TRUE(service.auth().isAccessTokenActive(first.tokens.accessToken));
    EXPECT_EQ(first.email, "alex@example.com");
    const HTTPResponse page = browser->lastPage();
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "Connected to <span class=\"email\">alex@example.com</span>"));
    EXPECT_EQ(state.clientID(service.baseURL()), first.tokens.clientId);

    const SignInFlow::Result second = signIn();
    EXPECT_EQ(second.tokens.clientId, first.tokens.clientId);
    EXPECT_EQ(service.requestCount("/oauth/register"), 1u);
}

// The callback given to run receives the result before the browser is answered. Waiting 300 ms
// inside it would see a page that had already been sent. When the callback throws, run rethrows
// that error and the browser gets a 500 failure page carrying the page maker's keyring text.
TEST_F(SignInFlowTest, TheBrowserIsToldOfSuccessOnlyOnceTheSignInIsKept) {
    std::optional<SignInFlow::Result> kept;
    bool shownBeforeKept = false;
    const SignInFlow::Result result = SignInFlow(settings()).run([&](const SignInFlow::Result& signedIn) {
        // A page already sent would reach the browser well within this.
        shownBeforeKept = browser->lastPageShownWithin(std::chrono::milliseconds(300));
        kept = signedIn;
    });
    EXPECT_FALSE(shownBeforeKept) << "the browser heard of the sign-in before it was kept";
    EXPECT_EQ(kept, result);
    EXPECT_EQ(browser->lastPage().status, 200);

    // Not kept (the keyring's prompt was cancelled): the page says so.
    const auto error = thrown<SignInError>([&] {
        static_cast<void>(SignInFlow(settings()).run([](const SignInFlow::Result&) { throw SignInError::notSaved(); }));
    });
    EXPECT_EQ(error, SignInError::notSaved());
    const HTTPResponse page = browser->lastPage();
    EXPECT_EQ(page.status, 500);
    EXPECT_FALSE(holds(page.body, "Connected"));
    EXPECT_TRUE(holds(page.body, "Sign-in failed"));
    EXPECT_TRUE(holds(page.body, "The keyring was not available"));
}

TEST_F(SignInFlowTest, FailedExchangeAnswersTheBrowserAndForgetsTheClient) {
    // Only the next request to /oauth/token fails, answered with this status and body.
    service.failures().failNext(1, 400, R"({"error":"invalid_request","error_description":"code too old"})",
                                "/oauth/token");
    const auto error = thrown<OAuthError>([&] { static_cast<void>(signIn()); });
    // The server's status, error code and description all reach the error, and also the page text
    // below.
    EXPECT_EQ(error, OAuthError::server(400, "invalid_request", "code too old"));
    const HTTPResponse page = browser->lastPage();
    EXPECT_EQ(page.status, 400);
    EXPECT_TRUE(holds(page.body, "Something went wrong (HTTP 400 invalid_request: code too old)"));
    // The client ID is dropped after a failed exchange, so the next run has to register again.
    EXPECT_EQ(state.clientID(service.baseURL()), std::nullopt);

    // The next attempt registers a new client and succeeds.
    EXPECT_TRUE(service.auth().isAccessTokenActive(signIn().tokens.accessToken));
    // Two registrations: the first run's and this retry's.
    EXPECT_EQ(service.requestCount("/oauth/register"), 2u);
}

TEST_F(SignInFlowTest, RefusalAtTheServerEndsAsDenied) {
    service.auth().setDenyAuthorization(true);
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(signIn()); }), SignInError::denied());
    const HTTPResponse page = browser->lastPage();
    EXPECT_EQ(page.status, 400);
    EXPECT_TRUE(holds(page.body, "You refused access"));
    // A refusal ends the run before any code exchange.
    EXPECT_EQ(service.requestCount("/oauth/token"), 0u);
}

TEST_F(SignInFlowTest, HandsBackTheTokensTheLookupRefreshed) {
    // Tokens that expire within a minute are refreshed before the lookup's
    // first request; the refresh token granted with the code is spent then.
    service.auth().setAccessTokenLifetime(30s);
    const SignInFlow::Result result = signIn();
    // One token request for the code exchange and one for the refresh; the result carries the
    // refreshed tokens.
    EXPECT_EQ(service.requestCount("/oauth/token"), 2u);
    EXPECT_TRUE(service.auth().isAccessTokenActive(result.tokens.accessToken));
    ASSERT_TRUE(result.tokens.refreshToken);
    EXPECT_TRUE(service.auth().isRefreshTokenActive(*result.tokens.refreshToken));
    EXPECT_EQ(result.email, "alex@example.com");
}

TEST_F(SignInFlowTest, EmailLookupThatHangsGivesNoEmail) {
    // The service holds the next /api/drive request until released.
    const auto held = service.failures().holdNext("/api/drive");
    SignInFlow::Settings quick = settings();
    // The lookup is given up after 50 ms. The sign-in still succeeds, and the page falls back to
    // the plain connected heading.
    quick.emailTimeout = 50ms;
    const SignInFlow::Result result = SignInFlow(quick).run();
    // Lets the held request go once the flow has returned without it.
    held->release();
    EXPECT_EQ(result.email, std::nullopt);
    EXPECT_TRUE(service.auth().isAccessTokenActive(result.tokens.accessToken));
    const HTTPResponse page = browser->lastPage();
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(holds(page.body, "<h1>Connected</h1>"));
}

// One way a run can end. browserTakesThePage is what the recording browser's open returns. ends is
// the expected error, and browserAsked is whether open was called at all.
struct EndCase {
    const char* name;
    bool browserTakesThePage;
    std::chrono::milliseconds codeTimeout;
    bool cancelBeforeRun;
    bool cancelOnceOpened;
    SignInError ends;
    bool browserAsked;
};

// Makes gtest name a failing case by its name rather than its bytes.
void PrintTo(const EndCase& testCase, std::ostream* out) { *out << testCase.name; }

class SignInFlowEnds : public SignInFlowTest, public testing::WithParamInterface<EndCase> {};

// The flow runs on another thread so this one can cancel it once the browser has been asked. In
// every case the authorization URL is still set, and the listener port named in it no longer
// accepts connections. No code is exchanged.
TEST_P(SignInFlowEnds, WithoutTokensAndWithTheListenerStopped) {
    const EndCase& expected = GetParam();
    auto recorder = std::make_shared<test::RecordingBrowser>(expected.browserTakesThePage);
    SignInFlow::Settings chosen = settings(recorder);
    chosen.codeTimeout = expected.codeTimeout;
    SignInFlow flow(chosen);
    if (expected.cancelBeforeRun) flow.cancel();
    auto running = std::async(std::launch::async, [&] { return flow.run(); });
    if (expected.cancelOnceOpened) {
        recorder->opened().wait();
        flow.cancel();
    }
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(running.get()); }), expected.ends);
    EXPECT_EQ(recorder->wasAsked(), expected.browserAsked);
    ASSERT_TRUE(flow.authorizeURL());
    EXPECT_FALSE(test::acceptsConnections(test::redirectPort(*flow.authorizeURL())));
    EXPECT_EQ(service.requestCount("/oauth/token"), 0u);
}

// Cancelling before run means the browser is never asked. A 20 ms code timeout with no redirect
// ends as timedOut. A browser that refuses the page ends as browser(). The last argument names
// each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SignInFlowEnds,
    testing::Values(EndCase{"CancelledWhileWaiting", true, 600s, false, true, SignInError::cancelled(), true},
                    EndCase{"CancelledBeforeTheBrowser", true, 600s, true, false, SignInError::cancelled(), false},
                    EndCase{"TimedOut", true, 20ms, false, false, SignInError::timedOut(), true},
                    EndCase{"NoBrowserTakesThePage", false, 600s, false, false, SignInError::browser(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The fake transport answers every request with 404, and a client ID is already kept for the ftp
// issuer. The run must end with insecurePage, without asking the browser and with its listener
// closed.
TEST(SignInFlow, OpensNoPageLessSafeThanTheIssuer) {
    // An issuer whose scheme is neither https nor http: the metadata falls
    // back to endpoints under it, and that page must not reach the browser.
    auto transport = std::make_shared<test::FakeTransport>();
    transport->answer(404);
    test::TempFolder preferences;
    const SharedState state{Preferences::suite(preferences.path(), "group.test")};
    state.setClientID("ftp://auth.example", "known-client");
    auto recorder = std::make_shared<test::RecordingBrowser>();
    SignInFlow flow(SignInFlow::Settings{
        .transport = transport,
        .issuer = URL::parse("ftp://auth.example").value(),
        .state = state,
        .pages = test::testPages(),
        .browser = recorder,
    });
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(flow.run()); }), SignInError::insecurePage());
    EXPECT_FALSE(recorder->wasAsked());
    EXPECT_FALSE(test::acceptsConnections(test::redirectPort(flow.authorizeURL().value())));
}

}  // namespace
}  // namespace orvel::app
