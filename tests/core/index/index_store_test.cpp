#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/errors/drive_error.h"
#include "core/index/index_store.h"
#include "tests/support/fake_transport.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

using test::FakeTransport;

constexpr double now = 1'700'000'000;
const URL issuer = URL::parse("https://drive.example").value();

DriveItem file(std::string id, std::int64_t version = 1) {
    return DriveItem{.id = std::move(id), .name = "n", .version = version};
}

std::string pageJSON(std::int64_t cursor, bool more, const std::vector<DriveItem>& items = {},
                     const std::vector<std::string>& deleted = {}) {
    json::Writer writer;
    writer.beginObject().member("cursor", cursor).key("more").boolean(more).key("items").beginArray();
    for (const DriveItem& item : items) item.encode(writer);
    writer.endArray().key("deleted").beginArray();
    for (const std::string& id : deleted) writer.string(id);
    writer.endArray().endObject();
    return writer.take();
}

std::string syncURL(Space space, std::int64_t cursor) {
    return "https://drive.example/api/drive/sync?cursor=" + std::to_string(cursor) +
           "&space=" + std::string(rawValue(space));
}

std::vector<std::string> requestedURLs(const FakeTransport& transport) {
    std::vector<std::string> urls;
    for (const HTTPRequest& request : transport.requests()) urls.push_back(request.url);
    return urls;
}

class IndexStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path indexFile = folder / "FileProvider" / "index-v1.json";
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();

    IndexStore makeStore() {
        auto storage =
            std::make_shared<MemoryTokenStorage>(Tokens{"T", "R", now + 3600, "client-1", "drive offline_access"});
        auto clock = [] { return Date(std::chrono::duration<double>(now)); };
        auto tokens = std::make_shared<TokenManager>(storage, OAuthClient(transport, issuer, clock),
                                                     ServerMetadata::fallback(issuer), nullptr, clock);
        return IndexStore(indexFile, DriveAPI(issuer, transport, tokens));
    }

    ItemIndex onDisk() const { return ItemIndex::load(indexFile); }
};

TEST_F(IndexStoreTest, StartsEmptyOverAMissingFile) {
    IndexStore store = makeStore();
    EXPECT_EQ(*store.snapshot(), ItemIndex());
    EXPECT_EQ(store.cursor(), SyncAnchor::zero);
    EXPECT_FALSE(store.item("anything"));
    EXPECT_FALSE(std::filesystem::exists(indexFile));
}

TEST_F(IndexStoreTest, StartsFromTheSavedFile) {
    ItemIndex saved;
    saved.items.assign(file("a"));
    saved.cursor = SyncAnchor{3, 4};
    saved.save(indexFile);
    IndexStore store = makeStore();
    EXPECT_EQ(*store.snapshot(), saved);
}

TEST_F(IndexStoreTest, CatchUpFollowsTheFeedUntilItHasNoMore) {
    transport->answer(200, pageJSON(5, true, {file("a")}))
        .answer(200, pageJSON(9, true, {file("b")}))
        .answer(200, pageJSON(12, true, {}, {"a"}))
        .answer(200, pageJSON(15, false, {file("c")}));
    IndexStore store = makeStore();
    store.catchUp(Space::shared);

    EXPECT_EQ(requestedURLs(*transport),
              (std::vector<std::string>{syncURL(Space::shared, 0), syncURL(Space::shared, 5),
                                        syncURL(Space::shared, 9), syncURL(Space::shared, 12)}));
    EXPECT_EQ(store.cursor(), (SyncAnchor{0, 15}));
    EXPECT_FALSE(store.item("a"));
    EXPECT_TRUE(store.item("b") && store.item("c"));
    EXPECT_EQ(onDisk(), *store.snapshot());
}

TEST_F(IndexStoreTest, CatchUpStopsWhenTheCursorDoesNotAdvance) {
    for (std::int64_t stuck : {7, 3}) {  // the same cursor, or one that went back
        std::filesystem::remove(indexFile);
        transport->answer(200, pageJSON(7, true, {file("a")})).answer(200, pageJSON(stuck, true, {file("b")}));
        IndexStore store = makeStore();
        store.catchUp(Space::personal);
        EXPECT_TRUE(store.item("b"));
        EXPECT_EQ(store.cursor().personal, 7);
    }
    EXPECT_EQ(transport->requestCount(), 4u);
}

TEST_F(IndexStoreTest, CatchUpKeepsPagesAppliedBeforeAFailure) {
    transport->answer(200, pageJSON(5, true, {file("a")})).answer(500, R"({"error":"boom"})");
    IndexStore store = makeStore();
    EXPECT_THROW(store.catchUp(Space::personal), DriveError);
    EXPECT_TRUE(store.item("a"));
    EXPECT_EQ(store.cursor().personal, 5);
    EXPECT_EQ(onDisk(), *store.snapshot());
}

TEST_F(IndexStoreTest, CatchUpAllStopsAtAFailingPersonalFeed) {
    transport->answer(503);
    IndexStore store = makeStore();
    EXPECT_THROW(store.catchUpAll(), DriveError);
    EXPECT_EQ(transport->requestCount(), 1u);

    transport->answer(200, pageJSON(2, false)).answer(200, pageJSON(4, false));
    store.catchUpAll();
    EXPECT_EQ(store.cursor(), (SyncAnchor{2, 4}));
}

TEST_F(IndexStoreTest, PageAppliesOnePageAndReturnsIt) {
    transport->answer(200, pageJSON(11, true, {file("a")}));
    IndexStore store = makeStore();
    const SyncPage page = store.page(Space::personal, 0);
    EXPECT_EQ(page, (SyncPage{11, true, {file("a")}, {}}));
    EXPECT_EQ(transport->requestCount(), 1u);
    EXPECT_EQ(store.cursor().personal, 11);
    EXPECT_EQ(onDisk(), *store.snapshot());

    // From beyond the stored cursor: the items count, the gap is not skipped.
    transport->answer(200, pageJSON(30, false, {file("b")}));
    store.page(Space::personal, 20);
    EXPECT_TRUE(store.item("b"));
    EXPECT_EQ(store.cursor().personal, 11);

    transport->answer(500);
    EXPECT_THROW(store.page(Space::personal, 11), DriveError);
    EXPECT_EQ(onDisk(), *store.snapshot());
}

TEST_F(IndexStoreTest, EveryChangeSavesEvenWhenNothingChanged) {
    IndexStore store = makeStore();
    store.upsert(file("a", 7));
    EXPECT_EQ(onDisk().items.at("a").version, 7);

    std::filesystem::remove(indexFile);
    store.upsert(file("a", 5));
    EXPECT_EQ(onDisk().items.at("a").version, 7);

    std::filesystem::remove(indexFile);
    store.remove("not-there");
    EXPECT_EQ(onDisk(), *store.snapshot());

    store.remove("a");
    EXPECT_EQ(onDisk(), ItemIndex());
}

TEST_F(IndexStoreTest, AFileThatCannotBeWrittenLeavesTheIndexInMemoryWorking) {
    std::filesystem::create_directories(indexFile / "in-the-way");
    IndexStore store = makeStore();
    store.upsert(file("a"));
    EXPECT_TRUE(store.item("a"));
    transport->answer(200, pageJSON(3, false, {file("b")}));
    store.catchUp(Space::personal);
    EXPECT_TRUE(store.item("b"));
}

TEST_F(IndexStoreTest, ResetEmptiesTheIndexAndDeletesTheFile) {
    transport->answer(200, pageJSON(8, false, {file("old")}));
    IndexStore store = makeStore();
    store.catchUp(Space::personal);
    ASSERT_TRUE(std::filesystem::exists(indexFile));

    store.reset();
    EXPECT_EQ(*store.snapshot(), ItemIndex());
    EXPECT_FALSE(std::filesystem::exists(indexFile));

    store.upsert(file("new"));
    ItemIndex expected;
    expected.items.assign(file("new"));
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(IndexStoreTest, SnapshotsAreSharedAndNeverChangeAfterwards) {
    IndexStore store = makeStore();
    store.upsert(file("a"));
    auto before = store.snapshot();
    EXPECT_EQ(store.snapshot().get(), before.get()) << "no copy without a change";

    store.upsert(file("b"));
    store.remove("a");
    EXPECT_TRUE(before->items.contains("a"));
    EXPECT_FALSE(before->items.contains("b"));
    EXPECT_TRUE(store.snapshot()->items.contains("b"));
    EXPECT_FALSE(store.snapshot()->items.contains("a"));
}

// Two pages of one space in flight: the page that deletes X (from cursor 10)
// is applied before an older page (from 0) that still lists X. X stays gone.
TEST_F(IndexStoreTest, AnOlderPageArrivingLateDoesNotBringBackADeletedItem) {
    std::promise<void> olderSent, releaseOlder;
    std::shared_future<void> release = releaseOlder.get_future().share();
    transport->otherwise([&](const HTTPRequest& request) {
        if (request.url == syncURL(Space::personal, 0)) {
            olderSent.set_value();
            release.wait();
            return HTTPResponse{200, {}, pageJSON(10, false, {file("X"), file("Y")})};
        }
        return HTTPResponse{200, {}, pageJSON(20, false, {}, {"X"})};
    });
    IndexStore store = makeStore();

    auto older = std::async(std::launch::async, [&] { return store.page(Space::personal, 0); });
    olderSent.get_future().wait();
    store.page(Space::personal, 10);
    releaseOlder.set_value();
    const SyncPage olderPage = older.get();

    EXPECT_FALSE(store.item("X"));
    EXPECT_TRUE(store.item("Y"));
    EXPECT_EQ(olderPage.items, (std::vector<DriveItem>{file("Y")})) << "the caller reports what was applied";
    EXPECT_EQ(store.cursor().personal, 10);
    EXPECT_EQ(onDisk(), *store.snapshot());

    // Once nothing is in flight, a newer page may list X again (a new item of that id).
    transport->answer(200, pageJSON(30, false, {file("X")}));
    store.page(Space::personal, 10);
    EXPECT_TRUE(store.item("X"));
}

// Readers iterate snapshots while writers change the store and pages arrive:
// every snapshot stays intact and every change lands.
TEST_F(IndexStoreTest, ConcurrentChangesAndReadersKeepEverySnapshotIntact) {
    std::atomic<std::int64_t> pageCursor{0};
    transport->otherwise([&](const HTTPRequest&) {
        const std::int64_t cursor = ++pageCursor;
        return HTTPResponse{200, {}, pageJSON(cursor, false, {file("page-" + std::to_string(cursor))})};
    });
    IndexStore store = makeStore();
    constexpr int changes = 40;
    std::atomic<bool> writing{true};

    auto writer = [&](std::string prefix) {
        for (int i = 0; i < changes; ++i) store.upsert(file(prefix + std::to_string(i)));
    };
    auto pager = [&] {
        for (int i = 0; i < changes / 4; ++i) store.page(Space::shared, store.cursor().shared);
    };
    auto reader = [&] {
        while (writing) {
            auto snapshot = store.snapshot();
            const std::size_t size = snapshot->items.size();
            std::size_t walked = 0;
            for (const auto& entry : snapshot->items) walked += entry.id().empty() ? 0 : 1;
            ASSERT_EQ(walked, size);
            ASSERT_EQ(snapshot->items.size(), size);
        }
    };
    std::thread readerThread(reader);
    {
        std::jthread a(writer, "a"), b(writer, "b"), c(pager);
    }
    writing = false;
    readerThread.join();

    const auto final = store.snapshot();
    for (int i = 0; i < changes; ++i) {
        EXPECT_TRUE(final->items.contains("a" + std::to_string(i)));
        EXPECT_TRUE(final->items.contains("b" + std::to_string(i)));
    }
    EXPECT_EQ(final->items.size(), 2u * changes + static_cast<std::size_t>(pageCursor.load()));
    EXPECT_EQ(onDisk(), *final);
}

}  // namespace
}  // namespace orvel
