/*
 * Exercises the fake drive service's failure switches over real HTTP. Each test arms a switch
 * through service.failures(), sends requests with a WireClient or a bare httplib client, and
 * checks which requests the switch touched. Switches take a count and, optionally, a path prefix,
 * and requestCount records requests whether the switch hit them or not. Hold switches return a
 * handle: the test must see waitUntilHeld succeed before it inspects or releases the held request.
 * The last tests check that destroying a service frees held and delayed requests, and that two
 * services share no port or state.
 */
#include "tests/fake_service_tests/wire_client.h"
#include "tests/support/fake_service/fake_drive_service.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace orvel::fake {
namespace {

using testing::Answer;
using testing::WireClient;

class FailureSwitchesTest : public ::testing::Test {
protected:
    // The bearer comes from tokens the service's auth part issues directly, so drive requests pass
    // without an OAuth round trip. service is declared before wire, so it is built first and
    // baseURL is ready when wire is initialized.
    FailureSwitchesTest() { wire.setBearer(service.auth().issueTokens().accessToken); }

    FakeDriveService service;
    WireClient wire{service.baseURL()};
};

TEST_F(FailureSwitchesTest, FailuresHitOnlyTheNextMatchingRequestsAndAreCounted) {
    // The path acts as a prefix: the sync requests below carry a query string and still match,
    // while /api/drive/usage does not.
    service.failures().failNext(2, 503, R"({"error":"drive_off"})", "/api/drive/sync");

    EXPECT_EQ(wire.get("/api/drive/usage").status, 200) << "another path is not affected";
    for (int i = 0; i < 2; ++i) {
        const Answer failed = wire.get("/api/drive/sync?cursor=0&space=personal");
        EXPECT_EQ(failed.status, 503);
        EXPECT_EQ(failed.json()["error"], "drive_off");
    }
    EXPECT_EQ(wire.get("/api/drive/sync?cursor=0&space=personal").status, 200);
    // 3 is the two failed sync requests plus the one that was served, so failed requests are
    // counted too.
    EXPECT_EQ(service.requestCount("/api/drive/sync"), 3u);
    EXPECT_EQ(service.requestCount("/api/drive/usage"), 1u);
}

TEST_F(FailureSwitchesTest, FailuresCoverTheAuthorizationServerToo) {
    // The prefix /.well-known/ is enough to catch the full metadata path, and the body may be
    // empty.
    service.failures().failNext(1, 404, "", "/.well-known/");
    EXPECT_EQ(wire.get("/.well-known/oauth-authorization-server").status, 404);
    EXPECT_EQ(wire.get("/.well-known/oauth-authorization-server").status, 200);
}

TEST_F(FailureSwitchesTest, AFailedRequestChangesNothing) {
    // With no path the switch catches whatever request comes next, here the folder creation.
    service.failures().failNext(1, 500);
    EXPECT_EQ(wire.post("/api/drive/folders", {{"name", "A"}, {"space", "personal"}}).status, 500);
    EXPECT_TRUE(service.drive().items().empty());
}

TEST_F(FailureSwitchesTest, NotJSONAnswersASuccessStatusWithGarbage) {
    service.failures().answerNotJSONNext(1, "/api/drive/usage");
    const Answer answer = wire.get("/api/drive/usage");
    EXPECT_EQ(answer.status, 200);
    // With exceptions off, parse returns a discarded value instead of throwing on a body that is
    // not JSON.
    EXPECT_TRUE(nlohmann::json::parse(answer.body, nullptr, false).is_discarded());
}

TEST_F(FailureSwitchesTest, DroppedConnectionGivesNoAnswerAtAll) {
    service.failures().dropConnectionNext(1, "/api/drive/usage");
    const Answer dropped = wire.get("/api/drive/usage");
    // WireClient reports status 0 when httplib got no response, and it keeps the transport error
    // beside it.
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error, httplib::Error::Success);
    EXPECT_EQ(wire.get("/api/drive/usage").status, 200);
}

TEST_F(FailureSwitchesTest, DelayedRequestIsServedNormallyAfterwards) {
    service.failures().delayNext(1, std::chrono::milliseconds(20));
    EXPECT_EQ(wire.get("/api/drive/usage").status, 200);
}

TEST_F(FailureSwitchesTest, HeldRequestWaitsForItsReleaseThenIsServed) {
    const auto held = service.failures().holdNext("/api/drive/usage");
    auto answer = std::async(std::launch::async, [this] { return wire.get("/api/drive/usage"); });
    // Until the server holds the request, an unfinished future proves nothing, because the request
    // might not have been sent yet.
    ASSERT_TRUE(held->waitUntilHeld(std::chrono::seconds(10)));
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    held->release();
    EXPECT_EQ(answer.get().status, 200);
    EXPECT_EQ(wire.get("/api/drive/usage").status, 200) << "only one request is held";
}

TEST_F(FailureSwitchesTest, AHeldAnswerComesAfterTheChangeIsMade) {
    const FakeItem notes = service.drive().addFile("personal", "notes.md", "# Notes\n", std::nullopt, "text/markdown");
    const std::string target = "/api/drive/items/" + WireClient::segment(notes.id);
    // Unlike holdNext, this holds after the handler has run, so the rename is visible in the drive
    // while the client still waits.
    const auto held = service.failures().holdAnswerNext(target);
    auto answer = std::async(std::launch::async, [&] { return wire.patch(target, {{"name", "renamed.md"}}); });
    ASSERT_TRUE(held->waitUntilHeld(std::chrono::seconds(10)));
    EXPECT_EQ(service.drive().item(notes.id)->name, "renamed.md") << "made before the answer";
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    held->release();
    EXPECT_EQ(answer.get().status, 200);
}

TEST(FakeDriveServiceLifetime, StoppingReleasesAHeldRequest) {
    auto service = std::make_unique<FakeDriveService>();
    const auto held = service->failures().holdNext();
    httplib::Client client(service->baseURL());
    auto answer = std::async(std::launch::async, [&client] { return client.Get("/api/drive/usage"); });
    ASSERT_TRUE(held->waitUntilHeld(std::chrono::seconds(10)));
    service.reset();  // would hang if the hold outlived the service
    static_cast<void>(answer.get());
}

TEST(FakeDriveServiceLifetime, StoppingDoesNotWaitForADelayedRequest) {
    auto service = std::make_unique<FakeDriveService>();
    // always arms the delay for every matching request instead of a counted number.
    service->failures().delayNext(FailureSwitches::always, std::chrono::hours(1));
    httplib::Client client(service->baseURL());
    // 0 s plus 200,000 µs gives a 0.2 s read timeout, so the Get fails long before the hour-long
    // delay ends.
    client.set_read_timeout(0, 200'000);
    EXPECT_FALSE(client.Get("/api/drive/usage"));
    service.reset();  // would hang for an hour if the delay held the server's thread
}

TEST(FakeDriveServiceLifetime, EachServiceHasItsOwnPortAndState) {
    FakeDriveService first;
    FakeDriveService second;
    EXPECT_NE(first.port(), second.port());
    EXPECT_EQ(first.baseURL(), "http://127.0.0.1:" + std::to_string(first.port()));
    first.drive().addFolder(personalSpace, "Only here");
    EXPECT_TRUE(second.drive().items().empty());
}

}  // namespace
}  // namespace orvel::fake
