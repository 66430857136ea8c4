#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "common/concurrency/wait_clock.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/errors/drive_error.h"
#include "core/index/index_store.h"
#include "tests/support/fake_transport.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

using test::FakeTransport;
using namespace std::chrono_literals;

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

// The real index file, recording the index of every finished write and how
// many writes ever ran at once. It can hold the next write, with its index
// already taken, until the test releases it, and make every write take time
// on the test's clock.
class GatedIndexFile final : public IndexFile {
public:
    GatedIndexFile(std::filesystem::path path, std::shared_ptr<test::SteppedClock> clock,
                   std::chrono::milliseconds cost = 0ms)
        : IndexFile(std::move(path)), clock_(std::move(clock)), cost_(cost) {}

    void holdNextWrite() {
        std::lock_guard lock(mutex_);
        holdNext_ = true;
    }
    void waitUntilHeld() { held_.get_future().wait(); }
    void release() { release_.set_value(); }

    std::vector<ItemIndex> written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    // The writes finished so far, once there are `count` (or after a long
    // time, for a failing test).
    std::vector<ItemIndex> waitForWrites(std::size_t count) const {
        std::unique_lock lock(mutex_);
        wrote_.wait_for(lock, 10s, [&] { return written_.size() >= count; });
        return written_;
    }
    int mostWritesAtOnce() const {
        std::lock_guard lock(mutex_);
        return mostAtOnce_;
    }

    void write(const ItemIndex& index) const override {
        bool hold = false;
        {
            std::lock_guard lock(mutex_);
            hold = std::exchange(holdNext_, false);
            mostAtOnce_ = std::max(mostAtOnce_, ++writing_);
        }
        if (hold) {
            held_.set_value();
            released_.wait();
        }
        clock_->advance(cost_);
        IndexFile::write(index);
        {
            std::lock_guard lock(mutex_);
            --writing_;
            written_.push_back(index);
        }
        wrote_.notify_all();
    }

private:
    const std::shared_ptr<test::SteppedClock> clock_;
    const std::chrono::milliseconds cost_;
    mutable std::mutex mutex_;
    mutable std::condition_variable wrote_;
    mutable bool holdNext_ = false;
    mutable int writing_ = 0;
    mutable int mostAtOnce_ = 0;
    mutable std::vector<ItemIndex> written_;
    mutable std::promise<void> held_;
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

// Other threads only need the processor to get there.
template <typename Condition>
void waitUntil(Condition done) {
    while (!done()) std::this_thread::yield();
}

class IndexStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::filesystem::path indexFile = folder / "FileProvider" / "index-v1.json";
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // Still unless a test moves it: after the first save, later changes wait
    // for a flush, the store's end, or the test to move the time.
    std::shared_ptr<test::SteppedClock> clock = std::make_shared<test::SteppedClock>();

    std::shared_ptr<GatedIndexFile> gatedFile(std::chrono::milliseconds cost = 0ms) {
        return std::make_shared<GatedIndexFile>(indexFile, clock, cost);
    }

    DriveAPI makeAPI() {
        auto storage =
            std::make_shared<MemoryTokenStorage>(Tokens{"T", "R", now + 3600, "client-1", "drive offline_access"});
        auto tokenClock = [] { return Date(std::chrono::duration<double>(now)); };
        auto tokens = std::make_shared<TokenManager>(storage, OAuthClient(transport, issuer, tokenClock),
                                                     ServerMetadata::fallback(issuer), nullptr, tokenClock);
        return DriveAPI(issuer, transport, tokens);
    }

    IndexStore makeStore(std::shared_ptr<const IndexFile> file = nullptr) {
        if (!file) return IndexStore(indexFile, makeAPI(), clock);
        return IndexStore(std::move(file), makeAPI(), clock);
    }

    ItemIndex onDisk() const { return ItemIndex::load(indexFile); }

    // Moves the time to the end of the pause the saver waits in (once it waits).
    void endThePause() const { clock->advance(clock->pauseEnd().value_or(clock->now()) - clock->now()); }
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
              (std::vector<std::string>{syncURL(Space::shared, 0), syncURL(Space::shared, 5), syncURL(Space::shared, 9),
                                        syncURL(Space::shared, 12)}));
    EXPECT_EQ(store.cursor(), (SyncAnchor{0, 15}));
    EXPECT_FALSE(store.item("a"));
    EXPECT_TRUE(store.item("b") && store.item("c"));
    store.flush();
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
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());
}

// A stream of changes (single items, lists, pages) while the pause after the
// last save runs is saved once, when the pause ends, without another call.
// The pause is nine times the last save's time, and at least a second.
TEST_F(IndexStoreTest, ChangesDuringThePauseAfterASaveAreSavedOnceWhenItEnds) {
    struct Case {
        const char* name;
        std::chrono::milliseconds saveTakes;
        std::chrono::milliseconds pause;
    };
    const std::vector<Case> cases{
        {"a quick save", 0ms, 1000ms},
        {"a save of a tenth of a second", 100ms, 1000ms},
        {"a save of 0.3 s", 300ms, 2700ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(indexFile);
        auto gated = gatedFile(c.saveTakes);
        IndexStore store = makeStore(gated);

        store.upsert(file("a"));
        ASSERT_EQ(gated->waitForWrites(1).size(), 1u) << "the first change is saved at once";
        const WaitClock::TimePoint firstSaveEnded = clock->now();
        store.upsert(file("b"));
        store.upsert(std::vector<DriveItem>{file("c"), file("d")});
        store.remove("a");
        transport->answer(200, pageJSON(4, false, {file("e")}));
        store.page(Space::personal, 0);

        EXPECT_EQ(clock->pauseEnd(), firstSaveEnded + c.pause);
        clock->advance(c.pause - 1ms);
        EXPECT_EQ(clock->pauseEnd(), firstSaveEnded + c.pause);
        EXPECT_EQ(gated->written().size(), 1u);

        clock->advance(1ms);
        const std::vector<ItemIndex> written = gated->waitForWrites(2);
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written.back(), *store.snapshot());
        EXPECT_EQ(onDisk(), *store.snapshot());
        EXPECT_EQ(onDisk().items.size(), 4u);
    }
}

// A catch-up is not special: its pages are saved as any change, each save
// holding items and cursor of one moment. Here every page is saved before
// the next one is asked for.
TEST_F(IndexStoreTest, EverySavedCursorHasItsPagesItemsBesideIt) {
    auto gated = gatedFile();
    constexpr int pages = 5;
    for (int page = 1; page <= pages; ++page) {
        transport->then([&, page](const HTTPRequest&) {
            if (page > 1) {
                // The first change is saved at once, later ones when the pause ends.
                if (page > 2) endThePause();
                gated->waitForWrites(static_cast<std::size_t>(page - 1));
            }
            return HTTPResponse{200, {}, pageJSON(10 * page, page < pages, {file("p" + std::to_string(page))})};
        });
    }
    IndexStore store = makeStore(gated);
    store.catchUp(Space::personal);
    store.flush();

    const std::vector<ItemIndex> written = gated->written();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(pages));
    for (const ItemIndex& saved : written) {
        const std::int64_t pagesIn = saved.cursor.personal / 10;
        EXPECT_EQ(saved.items.size(), static_cast<std::size_t>(pagesIn)) << "cursor " << saved.cursor.personal;
        for (std::int64_t page = 1; page <= pagesIn; ++page) {
            EXPECT_TRUE(saved.items.contains("p" + std::to_string(page))) << "cursor " << saved.cursor.personal;
        }
    }
    EXPECT_EQ(written.back(), *store.snapshot());
}

// Whatever ends a catch-up, the pages it applied reach the file when the
// pause after the save of its first page ends, without another call.
TEST_F(IndexStoreTest, PagesOfACatchUpEndingEarlyAreSavedWithoutAnotherCall) {
    struct Case {
        const char* name;
        std::function<void(FakeTransport&)> thirdPage;
        bool throws;
        std::vector<std::string> onDisk;
    };
    const std::vector<Case> cases{
        {"a service failure", [](FakeTransport& t) { t.answer(500, R"({"error":"boom"})"); }, true, {"a", "b"}},
        {"a transport failure", [](FakeTransport& t) { t.fail(DriveError::transport("offline")); }, true, {"a", "b"}},
        {"a cursor that stops advancing",
         [](FakeTransport& t) { t.answer(200, pageJSON(9, true, {file("c")})); },
         false,
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(indexFile);
        auto gated = gatedFile();
        transport->answer(200, pageJSON(5, true, {file("a")})).then([&](const HTTPRequest&) {
            gated->waitForWrites(1);
            return HTTPResponse{200, {}, pageJSON(9, true, {file("b")})};
        });
        c.thirdPage(*transport);
        IndexStore store = makeStore(gated);
        if (c.throws) {
            EXPECT_THROW(store.catchUp(Space::personal), DriveError);
        } else {
            store.catchUp(Space::personal);
        }
        endThePause();
        const std::vector<ItemIndex> written = gated->waitForWrites(2);
        ASSERT_EQ(written.size(), 2u);
        const ItemIndex saved = written.back();
        EXPECT_EQ(saved, *store.snapshot());
        EXPECT_EQ(saved.cursor.personal, 9);
        std::vector<std::string> ids;
        for (const auto& entry : saved.items) ids.push_back(entry.id());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.onDisk);
    }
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
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());

    // From beyond the stored cursor: the items count, the gap is not skipped.
    transport->answer(200, pageJSON(30, false, {file("b")}));
    store.page(Space::personal, 20);
    EXPECT_TRUE(store.item("b"));
    EXPECT_EQ(store.cursor().personal, 11);

    transport->answer(500);
    EXPECT_THROW(store.page(Space::personal, 11), DriveError);
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());
}

TEST_F(IndexStoreTest, EveryChangeIsSavedEvenWhenNothingChanged) {
    IndexStore store = makeStore();
    store.upsert(file("a", 7));
    store.flush();
    EXPECT_EQ(onDisk().items.at("a").version, 7);

    std::filesystem::remove(indexFile);
    store.upsert(file("a", 5));
    store.flush();
    EXPECT_EQ(onDisk().items.at("a").version, 7);

    std::filesystem::remove(indexFile);
    store.remove("not-there");
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());

    store.remove("a");
    store.flush();
    EXPECT_EQ(onDisk(), ItemIndex());
}

// A flush, or the store's end, saves at once what waits for the pause after
// the last save to end.
TEST_F(IndexStoreTest, FlushAndTheStoresEndSaveWhatThePauseHolds) {
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flush" : "the store's end");
        std::filesystem::remove(indexFile);
        auto gated = gatedFile();
        auto store = std::make_unique<IndexStore>(gated, makeAPI(), clock);
        store->upsert(file("a"));
        ASSERT_EQ(gated->waitForWrites(1).size(), 1u);
        store->upsert(file("b"));
        ASSERT_TRUE(clock->pauseEnd()) << "the change waits for the pause";

        const ItemIndex latest = *store->snapshot();
        if (flush) {
            store->flush();
        } else {
            store.reset();
        }
        EXPECT_EQ(gated->written().size(), 2u);
        EXPECT_EQ(onDisk(), latest);
        EXPECT_EQ(onDisk().items.size(), 2u);
    }
}

TEST_F(IndexStoreTest, AnIdleFeedDoesNotRewriteTheFile) {
    auto gated = gatedFile();
    transport->answer(200, pageJSON(5, false, {file("a")}));
    IndexStore store = makeStore(gated);
    store.catchUp(Space::personal);
    store.flush();
    ASSERT_EQ(gated->written().size(), 1u);

    // The same cursor, nothing in it: nothing to save, by catch-up or by page.
    transport->answer(200, pageJSON(5, false)).answer(200, pageJSON(5, false)).answer(200, pageJSON(3, false));
    store.catchUp(Space::personal);
    EXPECT_EQ(store.page(Space::personal, 5), (SyncPage{5, false, {}, {}}));
    store.page(Space::personal, 5);
    store.flush();
    EXPECT_EQ(gated->written().size(), 1u);

    // A page that only moves the cursor is saved.
    transport->answer(200, pageJSON(9, false));
    store.page(Space::personal, 5);
    store.flush();
    EXPECT_EQ(gated->written().size(), 2u);
    EXPECT_EQ(onDisk().cursor.personal, 9);
}

TEST_F(IndexStoreTest, UpsertingAListSavesEveryItemUnderTheVersionRule) {
    auto gated = gatedFile();
    IndexStore store = makeStore(gated);
    store.upsert(file("b", 5));
    store.flush();
    store.upsert(std::vector<DriveItem>{file("a"), file("b", 2), file("c")});
    store.flush();

    ASSERT_EQ(gated->written().size(), 2u);
    const ItemIndex saved = onDisk();
    EXPECT_EQ(saved.items.size(), 3u);
    EXPECT_EQ(saved.items.at("b").version, 5) << "the higher version still wins";
    EXPECT_EQ(saved, *store.snapshot());
}

// A failed write leaves its changes unsaved: a later save writes them.
TEST_F(IndexStoreTest, AFileThatCannotBeWrittenLeavesTheIndexInMemoryWorking) {
    std::filesystem::create_directories(indexFile / "in-the-way");
    IndexStore store = makeStore();
    store.upsert(file("a"));
    EXPECT_TRUE(store.item("a"));
    transport->answer(200, pageJSON(3, false, {file("b")}));
    store.catchUp(Space::personal);
    store.flush();
    EXPECT_TRUE(store.item("b"));

    std::filesystem::remove_all(indexFile);
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());
    EXPECT_EQ(onDisk().items.size(), 2u);
}

// A reset deletes the file at once, also while an earlier change waits for
// the pause to end; that change is never written afterwards.
TEST_F(IndexStoreTest, ResetEmptiesTheIndexAndDeletesTheFile) {
    transport->answer(200, pageJSON(8, false, {file("old")}));
    auto gated = gatedFile();
    IndexStore store = makeStore(gated);
    store.catchUp(Space::personal);
    ASSERT_EQ(gated->waitForWrites(1).size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(indexFile));
    store.upsert(file("waiting"));

    store.reset();
    EXPECT_EQ(*store.snapshot(), ItemIndex());
    EXPECT_FALSE(std::filesystem::exists(indexFile));

    store.upsert(file("new"));
    endThePause();
    ItemIndex expected;
    expected.items.assign(file("new"));
    EXPECT_EQ(gated->waitForWrites(2).back(), expected);
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(gated->written().size(), 2u);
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
    store.flush();
    EXPECT_EQ(onDisk(), *store.snapshot());

    // Once nothing is in flight, a newer page may list X again (a new item of that id).
    transport->answer(200, pageJSON(30, false, {file("X")}));
    store.page(Space::personal, 10);
    EXPECT_TRUE(store.item("X"));
}

// While the saver's write is held with the index {a}, two more changes land
// and a flush comes. The held write must not end up over theirs: writes run
// one at a time, each of the latest index, so the flush waits for the held
// write and then writes once for both later changes.
TEST_F(IndexStoreTest, AnOlderIndexIsNeverWrittenOverANewerOne) {
    auto gated = gatedFile();
    IndexStore store = makeStore(gated);
    gated->holdNextWrite();
    store.upsert(file("a"));
    gated->waitUntilHeld();

    store.upsert(file("b"));
    store.upsert(file("c"));
    EXPECT_TRUE(store.snapshot()->items.contains("c")) << "changes and readers do not wait for the write";
    auto flush = std::async(std::launch::async, [&] { store.flush(); });
    gated->release();
    flush.get();

    const std::vector<ItemIndex> written = gated->written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front().items.size(), 1u) << "the held write had {a}";
    EXPECT_EQ(written.back(), *store.snapshot());
    EXPECT_EQ(written.size(), 2u) << "the second write had both later changes";
    EXPECT_EQ(gated->mostWritesAtOnce(), 1);
    EXPECT_EQ(onDisk(), *store.snapshot());
    EXPECT_EQ(store.snapshot()->items.size(), 3u);
}

// A reset while a write of the old index is held: the write finishes, then
// the file is deleted, and a change made before the reset whose save comes
// after it writes nothing of the old index.
TEST_F(IndexStoreTest, AResetIsNeverUndoneByAWriteOfAnOlderIndex) {
    auto gated = gatedFile();
    IndexStore store = makeStore(gated);
    gated->holdNextWrite();
    store.upsert(file("a"));
    gated->waitUntilHeld();

    store.upsert(file("b"));
    auto reset = std::async(std::launch::async, [&] { store.reset(); });
    waitUntil([&] { return store.snapshot()->items.empty(); });
    gated->release();
    reset.get();

    EXPECT_FALSE(std::filesystem::exists(indexFile));
    EXPECT_EQ(*store.snapshot(), ItemIndex());
    EXPECT_EQ(gated->written().size(), 1u) << "only the held write of {a}";

    store.upsert(file("new"));
    store.flush();
    ItemIndex expected;
    expected.items.assign(file("new"));
    EXPECT_EQ(onDisk(), expected);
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
    { std::jthread a(writer, "a"), b(writer, "b"), c(pager); }
    writing = false;
    readerThread.join();

    const auto final = store.snapshot();
    for (int i = 0; i < changes; ++i) {
        EXPECT_TRUE(final->items.contains("a" + std::to_string(i)));
        EXPECT_TRUE(final->items.contains("b" + std::to_string(i)));
    }
    EXPECT_EQ(final->items.size(), 2u * changes + static_cast<std::size_t>(pageCursor.load()));
    store.flush();
    EXPECT_EQ(onDisk(), *final);
}

}  // namespace
}  // namespace orvel
