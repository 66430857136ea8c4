/*
 * Tests DriveAPI against a FakeTransport that replays scripted answers in order and records every
 * request. The fixture holds a transport and a MemoryTokenStorage with a fresh token "T". api()
 * builds a new TokenManager and DriveAPI over them with a fixed clock. The cases check exact
 * request building, joining onto the base path and size limits checked before any token or
 * request. They also check one refresh-and-retry after a 401, the mapping of failure statuses to
 * DriveError, bad_json for answers that do not decode, cancellation, and whoAmI falling back from
 * list to sync.
 */
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/concurrency/cancellation.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "tests/support/fake_transport.h"
#include "tests/support/thrown.h"

namespace orvel {
namespace {

using test::FakeTransport;

// The fixed clock returns this many seconds since 1970, so a token expiring at now + 3600 is still
// fresh.
constexpr double now = 1'700'000'000;
const URL issuer = URL::parse("https://drive.example").value();

// The smallest item the tests use; envelope wraps it as the answer to calls that return an item.
const std::string item = R"({"id":"i1","space":"personal","kind":"file","name":"n"})";
const std::string envelope = R"({"item":)" + item + "}";

class DriveAPITest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // Access token "T" matches the Bearer header that get() expects by default.
    std::shared_ptr<MemoryTokenStorage> storage =
        std::make_shared<MemoryTokenStorage>(Tokens{"T", "R", now + 3600, "client-1", "drive offline_access"});

    // Reads transport and storage at call time, so a case that swaps transport first gets a
    // DriveAPI and TokenManager that use the new one.
    DriveAPI api(std::string_view base = "https://drive.example") {
        auto clock = [] { return Date(std::chrono::duration<double>(now)); };
        // The OAuthClient shares the same transport, so token refreshes show up in the request log
        // between API calls.
        auto tokens = std::make_shared<TokenManager>(storage, OAuthClient(transport, issuer, clock),
                                                     ServerMetadata::fallback(issuer), nullptr, clock);
        return DriveAPI(URL::parse(base).value(), transport, tokens);
    }

    // The expected shape of every GET: JSON Accept, the bearer token and no body.
    static HTTPRequest get(std::string url, std::string token = "T") {
        return HTTPRequest{"GET",
                           std::move(url),
                           {{"Accept", "application/json"}, {"Authorization", "Bearer " + token}},
                           std::nullopt};
    }
    // The expected shape of calls that send JSON, which add Content-Type; their token is always T.
    static HTTPRequest withBody(std::string method, std::string url, std::string body) {
        return HTTPRequest{
            std::move(method),
            std::move(url),
            {{"Accept", "application/json"}, {"Authorization", "Bearer T"}, {"Content-Type", "application/json"}},
            std::move(body)};
    }
};

TEST_F(DriveAPITest, BuildsEveryRequestExactly) {
    struct Case {
        std::function<void(const DriveAPI&)> call;
        std::string answer;
        HTTPRequest expected;
    };
    const std::string api_ = "https://drive.example/api/drive";
    const std::string ticket = R"({"item":)" + item + R"(,"url":"https://up.example/u"})";
    // Each case answers 200, runs one call and compares the single recorded request. Query
    // parameters and JSON members come out in key order. Path segments encode '/', '.' and '~' but
    // keep '-' and '_', while query values keep '~'. A quota given as the string "2" still
    // decodes, maxFileSize itself and a size of -1 are sent as they are, and a move to nullopt
    // sends parentId null.
    const Case cases[] = {
        {[](auto& a) { EXPECT_EQ(a.sync(Space::shared, 42).cursor, 43); }, R"({"cursor":43})",
         get(api_ + "/sync?cursor=42&space=shared")},
        {[](auto& a) { return a.sync(Space::personal, -7); }, R"({"cursor":0})",
         get(api_ + "/sync?cursor=-7&space=personal")},
        {[](auto& a) { return a.list(Space::personal); }, R"({"items":[]})", get(api_ + "/list?space=personal")},
        {[](auto& a) { return a.list(Space::shared, ""); }, R"({"items":[]})",
         get(api_ + "/list?parent=&space=shared")},
        {[](auto& a) { return a.list(Space::shared, "f 1/é~"); }, R"({"items":[]})",
         get(api_ + "/list?parent=f%201%2F%C3%A9~&space=shared")},
        {[](auto& a) { EXPECT_EQ(a.downloadURL("a/b.c").text, "https://cdn.example/x?sig=1"); },
         R"({"url":"https://cdn.example/x?sig=1"})", get(api_ + "/items/a%2Fb%2Ec/url")},
        {[](auto& a) {
             EXPECT_EQ(a.usage(), (Usage{1, 2}));
         },
         R"({"used":1,"quota":"2"})", get(api_ + "/usage")},
        {[](auto& a) { EXPECT_EQ(a.createFolder({Space::personal}, "a/b").id, "i1"); }, envelope,
         withBody("POST", api_ + "/folders", R"({"name":"a\/b","space":"personal"})")},
        {[](auto& a) {
             return a.createFolder({Space::shared, "f"}, "a/b");
         },
         envelope, withBody("POST", api_ + "/folders", R"({"name":"a\/b","parentId":"f","space":"shared"})")},
        {[](auto& a) {
             return a.startUpload({Space::shared, "f"}, "x.txt", maxFileSize, "text/plain");
         },
         ticket,
         withBody("POST", api_ + "/uploads",
                  R"({"mime":"text\/plain","name":"x.txt","parentId":"f","size":5368709120,"space":"shared"})")},
        {[](auto& a) { return a.startUpload({Space::personal}, "é", -1, "a"); }, ticket,
         withBody("POST", api_ + "/uploads", R"({"mime":"a","name":"é","size":-1,"space":"personal"})")},
        {[](auto& a) { return a.completeUpload("u1"); }, envelope,
         withBody("POST", api_ + "/uploads/u1/complete", "{}")},
        {[](auto& a) { EXPECT_EQ(a.startContent("i~1", 10, "image/png").key, "k"); },
         R"({"key":"k","url":"https://up.example/u"})",
         withBody("POST", api_ + "/items/i%7E1/content", R"({"mime":"image\/png","size":10})")},
        {[](auto& a) { return a.completeContent("i-_1", "k/1"); }, envelope,
         withBody("POST", api_ + "/items/i-_1/content/complete", R"({"key":"k\/1"})")},
        {[](auto& a) { return a.rename("i1", "new \"name\""); }, envelope,
         withBody("PATCH", api_ + "/items/i1", R"({"name":"new \"name\""})")},
        {[](auto& a) { return a.move("i1", std::nullopt); }, envelope,
         withBody("PATCH", api_ + "/items/i1", R"({"parentId":null})")},
        {[](auto& a) { return a.move("i1", "p2"); }, envelope,
         withBody("PATCH", api_ + "/items/i1", R"({"parentId":"p2"})")},
        {[](auto& a) { a.trash("i1"); }, "", withBody("POST", api_ + "/items/i1/trash", "{}")},
    };
    // Swapping transport before api() gives each case an empty request log.
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        transport->answer(200, c.answer);
        c.call(api());
        ASSERT_EQ(transport->requestCount(), 1u) << c.expected.url;
        EXPECT_EQ(transport->request(0), c.expected);
    }
}

TEST_F(DriveAPITest, RequestPathsJoinTheBasePathWithOneSlash) {
    // No, one or two trailing slashes on the base path all give a single slash before api.
    for (auto base : {"https://drive.example/svc", "https://drive.example/svc/", "https://drive.example/svc//"}) {
        transport = std::make_shared<FakeTransport>();
        transport->answer(200, R"({"used":0,"quota":0})");
        static_cast<void>(api(base).usage());
        EXPECT_EQ(transport->request(0).url, "https://drive.example/svc/api/drive/usage");
    }
}

TEST_F(DriveAPITest, ABaseThatFormsNoRequestURLSendsNothing) {
    // A base with a non-HTTP scheme fails as a transport error before anything is sent.
    auto error = thrown<DriveError>([&] { return api("ftp://drive.example").usage(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DriveError::Kind::transport);
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(DriveAPITest, OversizedUploadsFailBeforeAnyTokenOrRequest) {
    storage->clear();  // a token look-up would fail with notSignedIn
    auto client = api();
    // One byte over maxFileSize is rejected by both upload starts, while maxFileSize itself is
    // accepted in the cases above.
    EXPECT_EQ(thrown<DriveError>([&] { return client.startUpload({Space::personal}, "x", maxFileSize + 1, "a"); }),
              DriveError::tooLarge());
    EXPECT_EQ(thrown<DriveError>([&] { return client.startContent("i1", maxFileSize + 1, "a"); }),
              DriveError::tooLarge());
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(DriveAPITest, RetriesOnceWithRefreshedTokensAfter401) {
    const std::string refreshed = R"({"access_token":"T2","refresh_token":"R2"})";
    // Answers in order: the API call gets 401, the token endpoint returns new tokens and the
    // retried call succeeds.
    transport->answer(401).answer(200, refreshed).answer(200, R"({"used":5,"quota":9})");
    EXPECT_EQ(api().usage(), (Usage{5, 9}));
    const auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], get("https://drive.example/api/drive/usage"));
    // The refresh goes to the token endpoint under the issuer, as given by the fallback metadata.
    EXPECT_EQ(requests[1].url, "https://drive.example/oauth/token");
    // The retry carries the new access token T2.
    EXPECT_EQ(requests[2], get("https://drive.example/api/drive/usage", "T2"));
}

TEST_F(DriveAPITest, FailureStatusesAndTheSecond401) {
    struct Case {
        std::function<void(FakeTransport&)> script;
        DriveError expected;
        std::size_t requests;
    };
    const std::string refreshed = R"({"access_token":"T2"})";
    // requests is the number of requests the transport must have seen, so an unwanted retry shows
    // up as an extra one. A 401 after a successful refresh ends as notSignedIn. 403 maps to
    // readOnly unless the body names plan_required, and 507 carries used and quota from its body.
    // A thrown runtime_error becomes a transport error with its message, and a DriveError from the
    // transport comes through as it is.
    const Case cases[] = {
        {[&](FakeTransport& t) { t.answer(401).answer(200, refreshed).answer(401); }, DriveError::notSignedIn(), 3},
        // A failing refresh ends the operation with its own error and no second request.
        {[](FakeTransport& t) { t.answer(401).answer(503); }, DriveError::server(0, "authorization server error 503"),
         2},
        {[](FakeTransport& t) { t.answer(401).answer(400, R"({"error":"invalid_grant"})"); }, DriveError::notSignedIn(),
         2},
        {[](FakeTransport& t) { t.answer(403); }, DriveError::readOnly(), 1},
        {[](FakeTransport& t) { t.answer(403, R"({"error":"plan_required"})"); }, DriveError::planRequired(), 1},
        {[](FakeTransport& t) { t.answer(507, R"({"used":3,"quota":2})"); }, DriveError::quotaExceeded(3, 2), 1},
        {[](FakeTransport& t) { t.fail(std::runtime_error("connection refused")); },
         DriveError::transport("connection refused"), 1},
        {[](FakeTransport& t) { t.fail(DriveError::transport("TLS failure")); }, DriveError::transport("TLS failure"),
         1},
    };
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        c.script(*transport);
        EXPECT_EQ(thrown<DriveError>([&] { return api().usage(); }), c.expected);
        EXPECT_EQ(transport->requestCount(), c.requests);
    }
}

TEST_F(DriveAPITest, SuccessAnswersThatDoNotDecodeAreBadJSON) {
    struct Case {
        std::function<void(const DriveAPI&)> call;
        int status;
        std::string body;
        bool succeeds;
    };
    // A call that decodes its answer fails on an empty or wrong-shaped body, even with 204. trash
    // accepts an empty body or any well-formed JSON, but still rejects text that is not JSON.
    const Case cases[] = {
        {[](auto& a) { return a.usage(); }, 200, "", false},
        {[](auto& a) { return a.rename("i1", "n"); }, 204, "", false},
        {[](auto& a) { return a.sync(Space::personal, 0); }, 200, R"({"cursor":"x"})", false},
        {[](auto& a) { return a.downloadURL("i1"); }, 200, R"({"url":"not a url"})", false},
        {[](auto& a) { a.trash("i1"); }, 200, "", true},
        {[](auto& a) { a.trash("i1"); }, 204, "[1,2]", true},
        {[](auto& a) { a.trash("i1"); }, 200, "42", true},
        {[](auto& a) { a.trash("i1"); }, 200, "not json", false},
    };
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        transport->answer(c.status, c.body);
        auto error = thrown<DriveError>([&] { c.call(api()); });
        if (c.succeeds) {
            EXPECT_FALSE(error) << c.body;
            continue;
        }
        ASSERT_TRUE(error) << c.body;
        // Decoding failures are server errors that keep the HTTP status and carry code bad_json.
        EXPECT_EQ(error->kind(), DriveError::Kind::server);
        EXPECT_EQ(error->status(), c.status);
        EXPECT_EQ(error->code(), "bad_json");
        EXPECT_TRUE(error->message()) << "carries the decoding error's description";
    }
}

TEST_F(DriveAPITest, CancellationPassesThroughUnwrapped) {
    // Cancelled thrown by the transport must not be wrapped as a transport DriveError.
    transport->fail(Cancelled());
    auto client = api();
    EXPECT_THROW(static_cast<void>(client.usage()), Cancelled);

    std::stop_source stop;
    stop.request_stop();
    // A scope whose stop was already requested makes the call throw Cancelled as well.
    CancellationScope cancelled(stop.get_token());
    EXPECT_THROW(static_cast<void>(client.usage()), Cancelled);
}

TEST_F(DriveAPITest, NotSignedInSendsNothing) {
    // With no stored tokens the call fails before any request.
    storage->clear();
    EXPECT_EQ(thrown<DriveError>([&] { return api().usage(); }), DriveError::notSignedIn());
    EXPECT_EQ(transport->requestCount(), 0u);
}

// Builds a list or sync answer with one file item per entry, adding owner only when given. The
// folder entry always has owner root@x, and the expected results show whoAmI never picks it.
std::string listing(std::initializer_list<std::optional<std::string>> owners, std::string_view key = "items") {
    std::string text = R"({")" + std::string(key) + R"(":[)";
    // Item ids run i0, i1 and so on in order.
    int n = 0;
    for (const auto& owner : owners) {
        if (n) text += ",";
        text += R"({"id":"i)" + std::to_string(n++) + R"(","space":"personal","kind":"file","name":"n")";
        if (owner) text += R"(,"owner":")" + *owner + R"(")";
        text += "}";
    }
    return text + R"(],"cursor":1,"folder":{"id":"r","space":"personal","kind":"folder","name":"r","owner":"root@x"}})";
}

TEST_F(DriveAPITest, WhoAmIFindsTheFirstOwnerWithAnAtSign) {
    const std::string list = "https://drive.example/api/drive/list?space=personal";
    const std::string sync = "https://drive.example/api/drive/sync?cursor=0&space=personal";
    struct Case {
        std::string listAnswer;
        std::optional<std::string> syncAnswer;  // none: no second request
        std::optional<std::string> expected;
    };
    // Owners without '@' are skipped. Sync at cursor 0 is asked only when the listing has no
    // usable owner, and when neither answer has one the result is empty.
    const Case cases[] = {
        {listing({std::nullopt, "bob", "a@x", "c@y"}), std::nullopt, "a@x"},
        {listing({"bob"}), listing({"s@x", "t@x"}), "s@x"},
        {listing({}), listing({std::nullopt}), std::nullopt},
    };
    for (const auto& c : cases) {
        transport = std::make_shared<FakeTransport>();
        transport->answer(200, c.listAnswer);
        if (c.syncAnswer) transport->answer(200, *c.syncAnswer);
        EXPECT_EQ(api().whoAmI(), c.expected);
        std::vector<std::string> urls;
        for (const auto& request : transport->requests()) urls.push_back(request.url);
        std::vector<std::string> expected{list};
        if (c.syncAnswer) expected.push_back(sync);
        // The exact URLs show that sync is not requested once list has found an owner.
        EXPECT_EQ(urls, expected);
    }
}

}  // namespace
}  // namespace orvel
