/*
 * Runs DriveAPI end to end against the fake service over the real transport, with tokens the
 * service itself issued placed in memory storage. Uploads and content replacement take two steps:
 * a start call returns a signed URL, the fixture PUTs the bytes there directly, and a complete
 * call commits them. Tests check the returned items and also the service's own state and request
 * log. Refusals, injected failures and client-side size limits must all arrive as DriveError
 * values, and a rejected access token must lead to one refresh or to being signed out.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "core/api/drive_api.h"
#include "tests/integration/signed_in_service.h"
#include "tests/support/thrown.h"

namespace orvel::test {
namespace {

class DriveAPIRoundTrip : public ServiceTest {
protected:
    // Seeded with tokens valid for 3600 seconds, so the first calls need no refresh; it is
    // declared before `api`, so it is built first and is ready when `api` takes a manager over it.
    std::shared_ptr<MemoryTokenStorage> storage =
        std::make_shared<MemoryTokenStorage>(stored(service.auth().issueTokens(), 3600));
    // The manager reads this storage on each request, so a test that overwrites the stored access
    // token changes what the next API call sends.
    DriveAPI api{issuer, transport, manager(storage)};

    // Signed URLs are used without a bearer token.
    HTTPResponse put(const URL& url, std::string bytes, std::string mime) {
        // Goes through the transport rather than `api`, so the content type is the only header
        // set, and the whole response is returned so callers can check its status.
        return transport->send(HTTPRequest{"PUT", url.text, {{"Content-Type", std::move(mime)}}, std::move(bytes)});
    }
    std::string download(const std::string& id) {
        // Only the body is returned and the status is ignored, so a failed download shows up as a
        // mismatch against the expected bytes.
        return transport->send(HTTPRequest{"GET", api.downloadURL(id).text, {}, std::nullopt}).body;
    }

    // Linear search by id; order and duplicates in the page do not matter.
    static bool holds(const std::vector<DriveItem>& items, const std::string& id) {
        return std::any_of(items.begin(), items.end(), [&](const DriveItem& item) { return item.id == id; });
    }
};

// One long scenario, because each step uses the ids made by the steps before it.
TEST_F(DriveAPIRoundTrip, EveryOperationAgainstTheService) {
    const DriveItem folder = api.createFolder({Space::personal}, "Проекты");
    EXPECT_EQ(folder.kind, ItemKind::folder);
    const DriveItem inner = api.createFolder({Space::personal, folder.id}, "inner");
    EXPECT_EQ(inner.parentId, folder.id);

    const std::string bytes = "hello, drive";
    // The declared size is the byte count, 12 for "hello, drive"; the ticket carries both the PUT
    // target and the id of the pending item that completeUpload needs.
    const UploadTicket ticket = api.startUpload({Space::personal, folder.id}, "notes.txt",
                                                static_cast<std::int64_t>(bytes.size()), "text/plain");
    EXPECT_EQ(put(ticket.url, bytes, "text/plain").status, 200);
    const DriveItem file = api.completeUpload(ticket.item.id);
    EXPECT_EQ(file.size, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(download(file.id), bytes);

    const ListPage listing = api.list(Space::personal, folder.id);
    EXPECT_TRUE(holds(listing.items, file.id));
    EXPECT_TRUE(holds(listing.items, inner.id));
    // A sync from cursor 0 returns everything made so far and must advance the cursor past 0.
    const SyncPage feed = api.sync(Space::personal, 0);
    EXPECT_TRUE(holds(feed.items, file.id));
    EXPECT_GT(feed.cursor, 0);

    const std::string replacement = "second version";
    // The ticket's key has to be passed back to completeContent; the item must then report a
    // higher version and serve the new bytes.
    const ContentTicket content =
        api.startContent(file.id, static_cast<std::int64_t>(replacement.size()), "text/plain");
    EXPECT_EQ(put(content.url, replacement, "text/plain").status, 200);
    const DriveItem replaced = api.completeContent(file.id, content.key);
    EXPECT_GT(replaced.version, file.version);
    EXPECT_EQ(download(file.id), replacement);

    EXPECT_EQ(api.rename(file.id, "renamed.txt").name, "renamed.txt");
    EXPECT_EQ(api.move(file.id, inner.id).parentId, inner.id);
    // Moving to no parent puts the file at the top of its space.
    EXPECT_EQ(api.move(file.id, std::nullopt).parentId, std::nullopt);
    api.trash(file.id);
    // Checked in the service's own store, because the return of `trash` is not used.
    EXPECT_TRUE(service.drive().item(file.id)->isTrashed());

    EXPECT_EQ(api.usage().used, service.drive().usage().used);
    EXPECT_EQ(api.whoAmI(), "alex@example.com");
    // Everything here was made in the personal space, so the shared feed stays empty.
    EXPECT_TRUE(api.sync(Space::shared, 0).items.empty());
}

// Each refusal is checked against a DriveError factory value: a slash in the name, an unknown
// parent id, and completing an upload whose bytes were never PUT.
TEST_F(DriveAPIRoundTrip, ServiceRefusalsArriveAsDriveErrors) {
    const DriveItem folder = api.createFolder({Space::shared}, "team");
    EXPECT_EQ(thrown<DriveError>([&] { return api.createFolder({Space::shared}, "a/b"); }), DriveError::badName());
    EXPECT_EQ(thrown<DriveError>([&] { return api.list(Space::personal, "missing"); }), DriveError::notFound());
    EXPECT_EQ(
        thrown<DriveError>([&] {
            // The upload is completed right after it starts, with no PUT in between.
            static_cast<void>(api.completeUpload(api.startUpload({Space::shared, folder.id}, "f", 3, "a").item.id));
        }),
        DriveError::notUploaded());

    // The next request under the drive prefix answers 503 with the service's own error body, which
    // must map to driveOff and not to a generic HTTP error.
    service.failures().failNext(1, 503, R"({"error":"drive_off"})", "/api/drive/");
    EXPECT_EQ(thrown<DriveError>([&] { return api.usage(); }), DriveError::driveOff());

    // A 200 answer whose body is not JSON still fails, with code bad_json and the original status
    // kept.
    service.failures().answerNotJSONNext(1, "/api/drive/usage");
    auto error = thrown<DriveError>([&] { return api.usage(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "bad_json");
    EXPECT_EQ(error->status(), 200);
}

// The request count before and after shows that a size one byte over maxFileSize is refused on the
// client, with no request sent.
TEST_F(DriveAPIRoundTrip, OversizedUploadsNeverReachTheService) {
    const auto before = service.requests().all().size();
    EXPECT_EQ(thrown<DriveError>([&] { return api.startUpload({Space::personal}, "big", maxFileSize + 1, "a"); }),
              DriveError::tooLarge());
    EXPECT_EQ(service.requests().all().size(), before);
}

TEST_F(DriveAPIRoundTrip, ARejectedTokenIsRefreshedOnceAndTheRequestRepeated) {
    // The stored access token is replaced by one the service never issued, while the refresh token
    // stays valid.
    Tokens rejected = *storage->load();
    rejected.accessToken = "not-a-token-the-service-knows";
    storage->save(rejected);

    EXPECT_EQ(api.usage().quota, service.drive().usage().quota);
    // One refresh and two usage requests: the first attempt is rejected, and after the refresh it
    // is sent again once.
    EXPECT_EQ(service.requestCount("/oauth/token"), 1u);
    EXPECT_EQ(service.requestCount("/api/drive/usage"), 2u);
    EXPECT_TRUE(service.auth().isAccessTokenActive(storage->load()->accessToken));
}

TEST_F(DriveAPIRoundTrip, ARevokedGrantEndsNotSignedIn) {
    // With the grant revoked and the access token replaced, the refresh fails too, so the call
    // ends as notSignedIn instead of retrying.
    service.auth().revoke(*storage->load()->refreshToken, storage->load()->clientId);
    Tokens rejected = *storage->load();
    rejected.accessToken = "revoked";
    storage->save(rejected);
    EXPECT_EQ(thrown<DriveError>([&] { return api.usage(); }), DriveError::notSignedIn());
}

}  // namespace
}  // namespace orvel::test
