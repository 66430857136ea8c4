/*
 * Exercises the sign-in's loopback listener over real sockets on 127.0.0.1. It covers how the
 * listener answers each kind of request, when a callback ends the wait for the code, and what
 * cancel, stop and time-outs do. The fixture arms each listener with a request whose state is
 * "state-1". Once the wait is settled, its outcome stays for later waits, and the code's
 * connection stays open until respond sends the page.
 */
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Orvel_Drive/SignIn/loopback_listener.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "core/auth/oauth_constants.h"
#include "tests/Orvel_Drive/SignIn/loopback_client.h"
#include "tests/Orvel_Drive/SignIn/sign_in_test_support.h"
#include "tests/support/thrown.h"

namespace orvel::app {

namespace {

using namespace std::chrono_literals;
using test::LoopbackClient;

// A minimal HTTP/1.1 GET: request line, Host header, and the blank line that ends the head.
std::string get(std::string_view target) { return "GET " + std::string(target) + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

class LoopbackListenerTest : public testing::Test {
protected:
    // Every wait here ends at once; a listener that loses a request fails
    // the test as timed out instead of hanging it.
    std::shared_ptr<LoopbackListener> listener = LoopbackListener::start(test::testPages(), 20s);

    void SetUp() override {
        // The redirect URI names the listener's own port. "state-1" is the state that every valid
        // callback below must carry.
        listener->setRequest(AuthorizationRequest("client", OAuth::redirectURI(listener->port()),
                                                  PKCE("verifier-of-this-attempt-0123456789-abcdefgh"), "state-1"));
    }

    // Sends `bytes` on a connection of its own, ends its sending side and
    // reads until the listener closes it.
    std::string exchange(std::string_view bytes) {
        LoopbackClient client(listener->port());
        client.send(bytes);
        client.finishSending();
        return client.readToEnd();
    }

    // The code of a valid callback ends the wait (the connection is kept for the answer).
    void expectCodeStillAccepted() {
        LoopbackClient client(listener->port());
        client.send(get("/callback?code=late&state=state-1"));
        // Used for cases that left the wait unsettled: a later valid callback must still settle
        // it.
        EXPECT_EQ(listener->waitForCode(), "late");
    }
};

struct RequestCase {
    const char* name;
    std::string bytes;
    int status;                          // 0: closed without an answer
    std::vector<std::string> bodyHolds;  // in the answer's body
    std::vector<std::string> bodyLacks;
    std::optional<SignInError> ends;  // none: the wait goes on
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const RequestCase& testCase, std::ostream* out) { *out << testCase.name; }

class RequestAnswers : public LoopbackListenerTest, public testing::WithParamInterface<RequestCase> {};

TEST_P(RequestAnswers, AnswerAndOutcome) {
    const RequestCase& expected = GetParam();
    const std::string answer = exchange(expected.bytes);
    EXPECT_EQ(test::statusOf(answer), expected.status);
    // Without a status, the listener must have closed without sending a single byte.
    if (expected.status == 0) {
        EXPECT_EQ(answer, "");
    }
    const std::string body = test::bodyOf(answer);
    if (expected.status != 0 && expected.bodyHolds.empty()) {
        EXPECT_EQ(body, "");
    }
    for (const std::string& part : expected.bodyHolds) EXPECT_NE(body.find(part), std::string::npos) << part;
    for (const std::string& part : expected.bodyLacks) EXPECT_EQ(body.find(part), std::string::npos) << part;
    if (expected.ends) {
        // A second wait after a request that ended it rethrows the same outcome; for example,
        // DeniedByTheUser makes it throw SignInError::denied().
        EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(listener->waitForCode()); }), expected.ends);
    } else {
        expectCodeStillAccepted();
    }
}

// Each denial ends the wait and shows a page. That page leaves out access_denied's own
// description, and it escapes a server_error description, so a decoded "<b>" appears as
// "&lt;b&gt;". A wrong or missing state, or another path, gets a bare 400 and leaves the wait
// open. A POST line, an overlong request line, or one that never ends is closed without an answer.
INSTANTIATE_TEST_SUITE_P(
    Callbacks, RequestAnswers,
    testing::Values(
        RequestCase{"DeniedByTheUser",
                    get("/callback?error=access_denied&error_description=nope&state=state-1"),
                    400,
                    {"You refused access"},
                    {"nope"},
                    SignInError::denied()},
        RequestCase{"DeniedWithADescription",
                    get("/callback?error=server_error&error_description=%3Cb%3EBusy%3C%2Fb%3E&state=state-1"),
                    400,
                    {"Something went wrong (&lt;b&gt;Busy&lt;/b&gt;)"},
                    {"<b>"},
                    SignInError::denied("<b>Busy</b>")},
        RequestCase{"WrongState", get("/callback?code=abc&state=other"), 400, {}, {}, std::nullopt},
        RequestCase{"NoState", get("/callback?code=abc"), 400, {}, {}, std::nullopt},
        RequestCase{"SiteIcon", get("/favicon.ico"), 400, {}, {}, std::nullopt},
        RequestCase{"NotAGetLine", "POST /callback?code=abc&state=state-1 HTTP/1.1\r\n\r\n", 0, {}, {}, std::nullopt},
        RequestCase{"LineLongerThanTheLimit", "GET /callback?code=" + std::string(9000, 'a'), 0, {}, {}, std::nullopt},
        RequestCase{"EndsBeforeTheLineDoes", "GET /callback?code=abc&state=state-1 HTTP/1.1", 0, {}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The code's connection is kept open. A second valid callback on another connection is closed
// unanswered, and cancel does not undo the settled code. respond then answers the first
// connection.
TEST_F(LoopbackListenerTest, KeepsTheCodesConnectionUntilTheFlowAnswers) {
    LoopbackClient browser(listener->port());
    browser.send(get("/callback?code=the-code&state=state-1"));
    EXPECT_EQ(listener->waitForCode(), "the-code");

    // A second valid callback is turned away and the outcome stays; so does a cancel.
    EXPECT_EQ(exchange(get("/callback?code=other&state=state-1")), "");
    listener->cancel();
    EXPECT_EQ(listener->waitForCode(), "the-code");

    listener->respond("<p>done</p>", 200);
    EXPECT_TRUE(listener->waitUntilAnswered(20s));
    const std::string answer = browser.readToEnd();
    EXPECT_EQ(test::statusOf(answer), 200);
    EXPECT_EQ(test::bodyOf(answer), "<p>done</p>");
}

TEST_F(LoopbackListenerTest, AnswersAPageLargerThanTheSocketBuffers) {
    LoopbackClient browser(listener->port());
    browser.send(get("/callback?code=c&state=state-1"));
    ASSERT_EQ(listener->waitForCode(), "c");
    // 4 << 20 is 4 MiB, more than the socket buffers hold. The page arrives whole only if the
    // listener keeps sending while the client reads.
    const std::string page(4 << 20, 'x');
    listener->respond(page, 200);
    EXPECT_EQ(test::bodyOf(browser.readToEnd()), page);
}

// No request is armed here, so the listener has no attempt to match and closes the connection
// unanswered.
TEST(LoopbackListener, RequestBeforeTheAttemptIsClosedUnanswered) {
    const auto listener = LoopbackListener::start(test::testPages());
    LoopbackClient browser(listener->port());
    browser.send(get("/callback?code=abc&state=state-1"));
    EXPECT_EQ(browser.readToEnd(), "");
}

TEST_F(LoopbackListenerTest, GathersARequestLineSentInPieces) {
    LoopbackClient browser(listener->port());
    // This piece has no line end, so the listener must keep it until the rest arrives.
    browser.send("GET /callback?code=split");
    // Another connection's answer leaves only after everything that had
    // arrived before it was read, so the first piece has been seen alone.
    EXPECT_EQ(test::statusOf(exchange(get("/favicon.ico"))), 400);
    browser.send("&state=state-1 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(listener->waitForCode(), "split");
}

TEST(LoopbackListener, ClosesAConnectionThatMissesItsDeadline) {
    // A 50 ms connection deadline: the half-sent request never completes within it, so the
    // connection is closed with nothing sent.
    const auto listener = LoopbackListener::start(test::testPages(), LoopbackListener::defaultCodeTimeout, 50ms);
    LoopbackClient slow(listener->port());
    slow.send("GET /callback?co");
    EXPECT_EQ(slow.readToEnd(), "");
}

TEST_F(LoopbackListenerTest, ClosesConnectionsBeyondTheLimitAndServesTheOthers) {
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    // Opens maxConnections silent connections, so the next one is one too many and is closed. The
    // first silent connection is still served.
    for (std::size_t i = 0; i < LoopbackListener::maxConnections; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>(listener->port()));
    }
    EXPECT_EQ(exchange(get("/callback?code=too-many&state=state-1")), "");
    idle.front()->send(get("/callback?code=first&state=state-1"));
    EXPECT_EQ(listener->waitForCode(), "first");
}

struct WaitEndCase {
    const char* name;
    std::chrono::milliseconds codeTimeout;
    void (*act)(LoopbackListener&);
    SignInError ends;
    bool portStaysOpen;
};

void PrintTo(const WaitEndCase& testCase, std::ostream* out) { *out << testCase.name; }

class WaitEnds : public testing::TestWithParam<WaitEndCase> {};

TEST_P(WaitEnds, WithoutACallback) {
    const WaitEndCase& expected = GetParam();
    const auto listener = LoopbackListener::start(test::testPages(), expected.codeTimeout);
    // The wait runs on its own thread so that act can end it from this one.
    auto waiting = std::async(std::launch::async, [&] { return listener->waitForCode(); });
    expected.act(*listener);
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(waiting.get()); }), expected.ends);
    // The outcome stays for a later wait.
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(listener->waitForCode()); }), expected.ends);
    // Stop closes the port; cancel and a time-out leave it listening.
    EXPECT_EQ(test::acceptsConnections(listener->port()), expected.portStaysOpen);
}

// Cancel and Stop use a 600 s time-out, so only act can end the wait. TimeOut uses 20 ms and does
// nothing else.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WaitEnds,
    testing::Values(WaitEndCase{"Cancel", 600s, [](LoopbackListener& l) { l.cancel(); }, SignInError::cancelled(),
                                true},
                    WaitEndCase{"Stop", 600s, [](LoopbackListener& l) { l.stop(); }, SignInError::cancelled(), false},
                    WaitEndCase{"TimeOut", 20ms, [](LoopbackListener&) {}, SignInError::timedOut(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopbackListenerTest, CancelBeforeTheWaitEndsItAtOnce) {
    // A cancel before any wait settles the outcome, so the wait throws at once instead of waiting
    // up to 20 s.
    listener->cancel();
    EXPECT_EQ(thrown<SignInError>([&] { static_cast<void>(listener->waitForCode()); }), SignInError::cancelled());
}

TEST_F(LoopbackListenerTest, SecondConcurrentWaitFailsAndLeavesTheFirstAlone) {
    auto first = std::async(std::launch::async, [&] { return listener->waitForCode(); });
    while (!listener->isWaiting()) std::this_thread::yield();
    // The overlapping wait throws logic_error without disturbing the first, which still receives
    // the code.
    EXPECT_THROW(static_cast<void>(listener->waitForCode()), std::logic_error);
    LoopbackClient browser(listener->port());
    browser.send(get("/callback?code=abc&state=state-1"));
    EXPECT_EQ(first.get(), "abc");
}

}  // namespace
}  // namespace orvel::app
