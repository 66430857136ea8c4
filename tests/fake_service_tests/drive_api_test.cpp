/*
 * End-to-end tests of the fake service's drive HTTP API, sent through WireClient. They cover
 * uploads and content replacement through signed storage URLs, signed downloads, id encoding in
 * paths, quota and file-size limits, rename and move rules, folder listing, the paged change feed,
 * trashing, and the typing of request bodies. Most tests set up state directly on service.drive(),
 * send requests over HTTP and then check both the answer and the drive's state. The wire client
 * carries a bearer token, while signedClient carries none, so signed-URL requests succeed or fail
 * on the URL alone.
 */
#include "tests/fake_service_tests/wire_client.h"
#include "tests/support/fake_service/fake_drive_service.h"

#include <gtest/gtest.h>

namespace orvel::fake {
namespace {

using testing::Answer;
using testing::WireClient;

class FakeServiceDriveAPITest : public ::testing::Test {
protected:
    // The token is set before any test body runs; signedClient stays without Authorization.
    FakeServiceDriveAPITest() { wire.setBearer(service.auth().issueTokens().accessToken); }

    // The id is encoded as a single path segment; rest, such as "/url" or "/content", is appended
    // as is.
    static std::string itemPath(const std::string& id, const std::string& rest = "") {
        return "/api/drive/items/" + WireClient::segment(id) + rest;
    }

    // size goes out as a JSON number; RequestBodiesMustBeTypedJSON shows that a string size is
    // refused.
    Answer startUpload(const std::string& name, std::int64_t size, const std::string& space = personalSpace) {
        return wire.post("/api/drive/uploads",
                         {{"mime", "text/plain"}, {"name", name}, {"size", size}, {"space", space}});
    }

    Answer putSigned(const std::string& url, const std::string& bytes, const std::string& mime = "text/plain",
                     const httplib::Headers& extra = {}) {
        // targetOf turns the absolute signed URL into a request target for signedClient. extra
        // lets a test add headers the signed endpoint must refuse.
        return signedClient.put(WireClient::targetOf(url), bytes, mime, extra);
    }

    // Reads the whole change feed of a space from `cursor`, page by page.
    std::vector<nlohmann::json> readFeed(const std::string& space, std::int64_t& cursor, int& pages) {
        std::vector<nlohmann::json> entries;
        for (pages = 1;; ++pages) {
            const Answer answer = wire.get("/api/drive/sync?cursor=" + std::to_string(cursor) + "&space=" + space);
            EXPECT_EQ(answer.status, 200) << answer.body;
            const nlohmann::json page = answer.json();
            for (const auto& item : page["items"]) entries.push_back(item);
            for (const auto& id : page["deleted"]) entries.push_back({{"deleted", id}});
            cursor = page["cursor"];
            if (!page["more"].get<bool>()) return entries;
        }
    }

    // Members are initialised in declaration order, so service exists before wire and signedClient
    // read its baseURL.
    FakeDriveService service;
    WireClient wire{service.baseURL()};
    WireClient signedClient{service.baseURL()};
};

TEST_F(FakeServiceDriveAPITest, UploadNeedsTheBytesAtTheSignedURLBeforeItCompletes) {
    // The started upload already has an item id, but the item only enters the drive when the
    // upload completes.
    const Answer start = startUpload("hello.txt", 5);
    ASSERT_EQ(start.status, 200) << start.body;
    const std::string id = start.json()["item"]["id"];
    const std::string url = start.json()["url"];
    EXPECT_TRUE(url.starts_with(service.baseURL() + "/storage/upload/"));
    EXPECT_FALSE(service.drive().item(id)) << "an unfinished upload is not part of the drive yet";

    const Answer early =
        wire.post("/api/drive/uploads/" + WireClient::segment(id) + "/complete", nlohmann::json::object());
    EXPECT_EQ(early.status, 409);
    EXPECT_EQ(early.json()["error"], "not_uploaded");

    EXPECT_EQ(putSigned(url, "hello", "application/pdf").status, 403) << "the signature covers the media type";
    // A signed PUT that also carries an Authorization header is refused with 400.
    EXPECT_EQ(putSigned(url, "hello", "text/plain", {{"Authorization", "Bearer x"}}).status, 400);
    EXPECT_EQ(putSigned(url + "x", "hello").status, 403);
    EXPECT_EQ(putSigned(url, "hello").status, 200);

    const Answer done =
        wire.post("/api/drive/uploads/" + WireClient::segment(id) + "/complete", nlohmann::json::object());
    ASSERT_EQ(done.status, 200) << done.body;
    // Completion records the 5 uploaded bytes, starts at version 1 and adds them to usage.
    EXPECT_EQ(done.json()["item"]["size"], 5);
    EXPECT_EQ(done.json()["item"]["version"], 1);
    EXPECT_EQ(service.drive().contents(id), "hello");
    EXPECT_EQ(service.drive().usage().used, 5);
    EXPECT_EQ(putSigned(url, "again").status, 403) << "the upload URL ends with the upload";
}

TEST_F(FakeServiceDriveAPITest, SignedDownloadServesTheBytesWithoutABearerToken) {
    // The file is added directly to the shared space with an explicit media type, which the
    // download must echo back.
    const FakeItem file = service.drive().addFile(sharedSpace, "a.pdf", "%PDF", std::nullopt, "application/pdf");
    const Answer signedURL = wire.get(itemPath(file.id, "/url"));
    ASSERT_EQ(signedURL.status, 200) << signedURL.body;
    const std::string target = WireClient::targetOf(signedURL.json()["url"]);

    const Answer download = signedClient.get(target);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, "%PDF");
    EXPECT_EQ(download.header("Content-Type"), "application/pdf");
    // Appending to the signed target breaks it, giving 403 rather than the file.
    EXPECT_EQ(signedClient.get(target + "x").status, 403);
}

TEST_F(FakeServiceDriveAPITest, ItemIDsTravelAsOnePercentEncodedSegment) {
    const FakeItem file = service.drive().addFile(personalSpace, "a.txt", "a");
    // The test only means something if ids contain '/', so it asserts that first.
    ASSERT_NE(file.id.find('/'), std::string::npos) << "ids must exercise path encoding";
    EXPECT_EQ(wire.get(itemPath(file.id, "/url")).status, 200);
    // Unencoded, the '/' splits the id across two path segments and no route matches.
    EXPECT_EQ(wire.get("/api/drive/items/" + file.id + "/url").status, 404) << "a raw slash adds a path level";
}

TEST_F(FakeServiceDriveAPITest, UploadsBeyondTheQuotaOrTheSizeLimitAreRefused) {
    // Six bytes are used against a quota of 10, so a 5-byte upload (6 + 5 = 11) is refused with
    // 507 and both numbers in the body, while 4 bytes (exactly 10) is accepted.
    service.drive().addFile(personalSpace, "six.bin", "123456");
    service.drive().setQuota(10);
    const Answer over = startUpload("five.txt", 5);
    EXPECT_EQ(over.status, 507);
    EXPECT_EQ(over.json(),
              nlohmann::json(
                  {{"error", "quota_exceeded"}, {"message", "not enough storage left"}, {"used", 6}, {"quota", 10}}));
    EXPECT_EQ(startUpload("four.txt", 4).status, 200);

    // The quota is raised to twice the per-file limit so that only the size limit applies: one
    // byte over the limit gets 413, and exactly the limit is accepted.
    service.drive().setQuota(maxServiceFileSize * 2);
    EXPECT_EQ(startUpload("huge.bin", maxServiceFileSize + 1).status, 413);
    EXPECT_EQ(startUpload("limit.bin", maxServiceFileSize).status, 200);
}

TEST_F(FakeServiceDriveAPITest, ContentReplacementBumpsTheVersionOnlyWithTheMatchingKey) {
    const FakeItem file = service.drive().addFile(personalSpace, "notes.txt", "old", std::nullopt, "text/plain");
    // Starting a replacement returns a signed url and a key, and only that key can complete it.
    const Answer start = wire.post(itemPath(file.id, "/content"), {{"mime", "text/plain"}, {"size", 3}});
    ASSERT_EQ(start.status, 200) << start.body;
    const std::string key = start.json()["key"];

    const Answer early = wire.post(itemPath(file.id, "/content/complete"), {{"key", key}});
    EXPECT_EQ(early.json()["error"], "not_uploaded");
    ASSERT_EQ(putSigned(start.json()["url"], "new").status, 200);
    // A wrong key is refused with 400 even after the bytes are uploaded.
    EXPECT_EQ(wire.post(itemPath(file.id, "/content/complete"), {{"key", "guess"}}).status, 400);

    const Answer done = wire.post(itemPath(file.id, "/content/complete"), {{"key", key}});
    ASSERT_EQ(done.status, 200) << done.body;
    // A completed replacement raises the version by exactly one and swaps the stored bytes.
    EXPECT_EQ(done.json()["item"]["version"], file.version + 1);
    EXPECT_EQ(service.drive().contents(file.id), "new");
}

TEST_F(FakeServiceDriveAPITest, PatchRenamesAndMovesWithinASpaceOnly) {
    FakeDrive& drive = service.drive();
    const FakeItem folder = drive.addFolder(personalSpace, "Folder");
    const FakeItem sub = drive.addFolder(personalSpace, "Sub", folder.id);
    const FakeItem other = drive.addFolder(sharedSpace, "Team");
    const FakeItem file = drive.addFile(personalSpace, "a.txt", "a");

    struct Case {
        const char* what;
        std::string id;
        nlohmann::json body;
        int status;
        const char* error;
    };
    // The cases run in order against the same drive: the file is renamed, moved into Folder, then
    // moved back to the root. Later cases see that state.
    const std::vector<Case> cases = {
        {"rename", file.id, {{"name", "b.txt"}}, 200, nullptr},
        {"move into a folder", file.id, {{"parentId", folder.id}}, 200, nullptr},
        {"move back to the root", file.id, {{"parentId", nullptr}}, 200, nullptr},
        {"move into the other space", file.id, {{"parentId", other.id}}, 400, "bad_parent"},
        {"move into a file", folder.id, {{"parentId", file.id}}, 400, "bad_parent"},
        {"move a folder into its own child", folder.id, {{"parentId", sub.id}}, 400, "bad_parent"},
        {"name with a slash", file.id, {{"name", "a/b"}}, 400, "bad_name"},
        {"dot name", file.id, {{"name", ".."}}, 400, "bad_name"},
        {"unknown item", "nope", {{"name", "x"}}, 404, "not_found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An unknown id has no item to snapshot, so the file is snapshotted instead, and the
        // refusal must leave it unchanged.
        const FakeItem before = *drive.item(c.id == "nope" ? file.id : c.id);
        const Answer answer = wire.patch(itemPath(c.id), c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.error) {
            EXPECT_EQ(answer.json()["error"], c.error);
            EXPECT_EQ(*drive.item(before.id), before) << "a refused change changes nothing";
        } else {
            // Every accepted change raises the version by exactly one.
            EXPECT_EQ(answer.json()["item"]["version"], before.version + 1);
        }
    }
    // The end state reflects the three accepted cases: renamed and back at the root.
    EXPECT_EQ(drive.item(file.id)->name, "b.txt");
    EXPECT_FALSE(drive.item(file.id)->parentId);
}

TEST_F(FakeServiceDriveAPITest, ListingShowsLiveChildrenAndTheListedFolder) {
    const FakeItem folder = service.drive().addFolder(personalSpace, "Docs");
    service.drive().addFile(personalSpace, "b.txt", "b", folder.id);
    service.drive().trash(service.drive().addFile(personalSpace, "gone.txt", "g", folder.id).id);
    service.drive().addFile(sharedSpace, "elsewhere.txt", "e");

    // The root listing holds only Docs: b.txt and gone.txt are inside it, and elsewhere.txt is in
    // the shared space. The root listing also has no "folder" field.
    const nlohmann::json root = wire.get("/api/drive/list?space=personal").json();
    ASSERT_EQ(root["items"].size(), 1u);
    EXPECT_EQ(root["items"][0]["name"], "Docs");
    EXPECT_FALSE(root.contains("folder"));

    const nlohmann::json inside =
        wire.get("/api/drive/list?parent=" + WireClient::segment(folder.id) + "&space=personal").json();
    // Inside Docs, the trashed gone.txt is left out and "folder" describes Docs itself.
    ASSERT_EQ(inside["items"].size(), 1u);
    EXPECT_EQ(inside["items"][0]["name"], "b.txt");
    EXPECT_EQ(inside["folder"]["id"], folder.id);
    // A personal folder listed under space=shared is not found.
    EXPECT_EQ(wire.get("/api/drive/list?parent=" + WireClient::segment(folder.id) + "&space=shared").status, 404);
}

TEST_F(FakeServiceDriveAPITest, ChangeFeedPagesEachSpaceAndReportsTrashAndDeletions) {
    FakeDrive& drive = service.drive();
    drive.setPageSize(2);
    std::vector<std::string> created;
    for (int i = 0; i < 5; ++i) created.push_back(drive.addFile(personalSpace, "f" + std::to_string(i), "x").id);
    drive.addFolder(sharedSpace, "Team");

    std::int64_t cursor = 0;
    int pages = 0;
    std::vector<nlohmann::json> entries = readFeed(personalSpace, cursor, pages);
    // With a page size of 2, the five creations come in pages of 2, 2 and 1.
    EXPECT_EQ(pages, 3) << "five changes at two per page";
    ASSERT_EQ(entries.size(), 5u);
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]["id"], created[i]);

    const std::int64_t caughtUp = cursor;
    // Reading again from the caught-up cursor returns nothing and leaves the cursor unchanged.
    EXPECT_TRUE(readFeed(personalSpace, cursor, pages).empty());
    EXPECT_EQ(cursor, caughtUp);

    drive.trash(created[1]);
    drive.deletePermanently(created[3]);
    // Trashing shows up as the item with trashedAt set, and the permanent delete as a deleted id.
    // The item comes first because readFeed appends a page's items before its deletions.
    entries = readFeed(personalSpace, cursor, pages);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["id"], created[1]);
    EXPECT_TRUE(entries[0].contains("trashedAt"));
    EXPECT_EQ(entries[1]["deleted"], created[3]);

    std::int64_t sharedCursor = 0;
    // The shared feed has its own cursor, starting at 0, and sees only the Team folder.
    EXPECT_EQ(readFeed(sharedSpace, sharedCursor, pages).size(), 1u);
}

// The feed lists each item once, at its latest change, and a removal for
// good in place of the item's last change.
TEST_F(FakeServiceDriveAPITest, ChangeFeedListsEachItemOnceAtItsLatestChange) {
    FakeDrive& drive = service.drive();
    drive.setPageSize(2);
    const std::string a = drive.addFile(personalSpace, "a", "x").id;
    const std::string b = drive.addFile(personalSpace, "b", "x").id;
    const std::string c = drive.addFile(personalSpace, "c", "x").id;
    std::int64_t cursor = 0;
    int pages = 0;
    ASSERT_EQ(readFeed(personalSpace, cursor, pages).size(), 3u);
    const std::int64_t afterFirstRead = cursor;

    drive.rename(a, "a2");
    drive.rename(a, "a3");
    drive.deletePermanently(b);
    cursor = 0;
    // From 0, the feed gives c at its creation, then a once with its final name a3, then b only as
    // a deletion; the earlier changes of a and b no longer appear.
    const std::vector<nlohmann::json> all = readFeed(personalSpace, cursor, pages);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["id"], c);
    EXPECT_EQ(all[1]["id"], a);
    EXPECT_EQ(all[1]["name"], "a3");
    EXPECT_EQ(all[2]["deleted"], b);

    cursor = afterFirstRead;
    // From the cursor after the first read, the two renames of a collapse into one entry, followed
    // by b's deletion, and the cursor ends at the drive's latest.
    const std::vector<nlohmann::json> since = readFeed(personalSpace, cursor, pages);
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0]["id"], a);
    EXPECT_EQ(since[1]["deleted"], b);
    EXPECT_EQ(cursor, drive.latestCursor());
}

TEST_F(FakeServiceDriveAPITest, TrashingAFolderTrashesItsContents) {
    const FakeItem folder = service.drive().addFolder(personalSpace, "Old");
    const FakeItem inside = service.drive().addFile(personalSpace, "x.txt", "1234", folder.id);
    // Trashing a folder over HTTP also trashes its contents.
    const Answer answer = wire.post(itemPath(folder.id, "/trash"), nlohmann::json::object());
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_TRUE(answer.json()["item"].contains("trashedAt"));
    EXPECT_TRUE(service.drive().item(inside.id)->isTrashed());
    // The only file, 4 bytes, is now in trash, and trash does not count toward usage.
    EXPECT_EQ(service.drive().usage().used, 0) << "trash does not count as used";
    EXPECT_EQ(wire.post(itemPath("nope", "/trash"), nlohmann::json::object()).status, 404);
}

TEST_F(FakeServiceDriveAPITest, RequestBodiesMustBeTypedJSON) {
    // An unknown space name is refused with 400.
    EXPECT_EQ(startUpload("a.txt", 1, "everyone").status, 400);
    EXPECT_EQ(wire.post("/api/drive/uploads",
                        {{"mime", "text/plain"}, {"name", "a"}, {"size", "1"}, {"space", personalSpace}})
                  .status,
              400);
    // A raw httplib client is used so the JSON body can be sent with a text/plain Content-Type,
    // which gets 415.
    httplib::Client raw(service.baseURL());
    const auto result =
        raw.Post("/api/drive/folders", {{"Authorization", "Bearer " + service.auth().issueTokens().accessToken}},
                 R"({"name":"a","space":"personal"})", "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 415);
}

}  // namespace
}  // namespace orvel::fake
