/*
 * Tests FolderEnumerator through the shared EnumeratorTest fixture, which supplies a fake
 * transport, an index store and a status record. Each test queues HTTP answers, enumerates a
 * folder through EnumeratorHost, then checks the URLs requested, the observer calls, the index and
 * the status. Enumerating a folder the index knows is a single listing request. An identifier the
 * index does not know first costs one catch-up sync of each space. A known file, a trashed folder
 * or an unresolved identifier ends in noSuchItem. A failed listing is mapped to an error and
 * leaves the index as it was.
 */
#include "fileprovider/folder_enumerator.h"

#include <gtest/gtest.h>

#include "tests/fileprovider/enumerator_fixture.h"

namespace orvel::test {
namespace {

using EnumerationKind = RecordingEnumerationObserver::Call::Kind;

class FolderEnumeratorTest : public EnumeratorTest {
protected:
    // Reduces the recorded calls to their kinds, so a test can assert the exact order of items,
    // finish and error calls.
    std::vector<EnumerationKind> kinds(const RecordingEnumerationObserver& observer) {
        std::vector<EnumerationKind> result;
        for (const auto& call : observer.calls()) result.push_back(call.kind);
        return result;
    }
};

TEST_F(FolderEnumeratorTest, ListsALiveFolderAndPutsEveryLiveItemIntoTheIndex) {
    struct Case {
        std::string identifier;
        std::string request;
    } cases[] = {
        {"space.personal", listURL(Space::personal)},
        {"space.shared", listURL(Space::shared)},
        {"team", listURL(Space::shared, "team")},
    };
    // Each case gets a new transport and API, so answers queued in one case cannot be consumed by
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        transport = std::make_shared<FakeTransport>();
        api = makeAPI();
        // The index knows "team" as a shared folder, which is why its listing URL is built under
        // the shared space.
        auto store = storeWith({folderItem("team", Space::shared)});
        // The trashed item is in the response but must be missing from the batch and the index,
        // while the order b, a, c is kept.
        const std::vector<DriveItem> listed{fileItem("b"), trashed(fileItem("gone")), folderItem("a"),
                                            fileItem("c", Space::personal, std::nullopt, 4)};
        transport->answer(200, listJSON(listed));
        recordEarlierStatus();

        EnumeratorHost host(folderOf(c.identifier, store));
        auto observer = host.enumerateItems();
        ASSERT_TRUE(observer->waitForFinish());
        ASSERT_TRUE(tasksEnded());

        EXPECT_EQ(requestedURLs(*transport), std::vector{c.request});
        // One call with the live items in the service's order, then the finish without a page.
        EXPECT_EQ(kinds(*observer), (std::vector{EnumerationKind::items, EnumerationKind::finish}));
        EXPECT_EQ(observer->batches().front(), (std::vector<fp::ItemIdentifier>{"b", "a", "c"}));
        EXPECT_TRUE(observer->finished());
        EXPECT_EQ(observer->nextPage(), std::nullopt);
        EXPECT_EQ(observer->latch().finalAtOnce(), false);
        // The store is flushed before the index file is read back, so the on-disk copy can be
        // compared with the in-memory one.
        store->flush();
        const ItemIndex onDisk = ItemIndex::load(indexFile);
        for (const DriveItem& item : {listed[0], listed[2], listed[3]}) {
            EXPECT_EQ(store->item(item.id), item);
            EXPECT_EQ(onDisk.item(item.id), item);
        }
        EXPECT_FALSE(store->item("gone"));
        // Listing a folder is not a sync of the working set.
        EXPECT_EQ(status.lastSyncAt(), earlier);
        EXPECT_EQ(status.problem(), Problem::quota);
    }
}

TEST_F(FolderEnumeratorTest, AnEmptyFolderStillGetsItsOneItemsCall) {
    // Everything listed is trashed, so the single batch is empty, yet the items call still happens
    // before the finish.
    auto store = storeWith();
    transport->answer(200, listJSON({trashed(fileItem("gone"))}));
    EnumeratorHost host(folderOf("space.personal", store));
    auto observer = host.enumerateItems();
    ASSERT_TRUE(observer->waitForFinish());
    EXPECT_EQ(observer->batches(), std::vector<std::vector<fp::ItemIdentifier>>{{}});
    EXPECT_TRUE(observer->finished());
}

TEST_F(FolderEnumeratorTest, AnIDTheIndexDoesNotKnowIsLookedUpAfterOneCatchUp) {
    // The index knows nothing and has anchors 3 and 6. The unknown "new" triggers one sync of each
    // space from its anchor, and the listing then goes to the space where the catch-up found the
    // folder.
    auto store = storeWith({}, SyncAnchor{3, 6});
    transport->answer(200, pageJSON(4, false, {folderItem("new", Space::shared)}))
        .answer(200, pageJSON(6, false))
        .answer(200, listJSON({fileItem("inside", Space::shared, "new")}));

    EnumeratorHost host(folderOf("new", store));
    auto observer = host.enumerateItems();
    ASSERT_TRUE(observer->waitForFinish());

    EXPECT_EQ(requestedURLs(*transport),
              (std::vector<std::string>{syncURL(Space::personal, 3), syncURL(Space::shared, 6),
                                        listURL(Space::shared, "new")}));
    EXPECT_EQ(identifiers(observer->items()), std::vector<fp::ItemIdentifier>{"inside"});
}

TEST_F(FolderEnumeratorTest, WhatNamesNoLiveFolderIsNoSuchItem) {
    struct Case {
        std::string identifier;
        std::vector<std::string> requests;  // a catch-up only for what the index did not know
    } cases[] = {
        {"file", {}},
        {"trashed-folder", {}},
        {"unknown", {syncURL(Space::personal, 0), syncURL(Space::shared, 0)}},
        {"becomes-a-file", {syncURL(Space::personal, 0), syncURL(Space::shared, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        transport = std::make_shared<FakeTransport>();
        api = makeAPI();
        auto store = storeWith({fileItem("file"), trashed(folderItem("trashed-folder"))});
        transport->answer(200, pageJSON(0, false, {fileItem("becomes-a-file")})).answer(200, pageJSON(0, false));
        // The earlier problem is offline, and a missing folder replaces it with other while the
        // sync time stays as it was.
        recordEarlierStatus(Problem::offline);

        EnumeratorHost host(folderOf(c.identifier, store));
        auto observer = host.enumerateItems();
        ASSERT_TRUE(observer->waitForFinish());
        ASSERT_TRUE(tasksEnded());

        EXPECT_EQ(kinds(*observer), std::vector{EnumerationKind::error});
        EXPECT_EQ(observer->error(), fp::Error::fileProvider(fp::FileProviderCode::noSuchItem));
        EXPECT_EQ(requestedURLs(*transport), c.requests);
        // A missing folder is the service's "not found": it records "other".
        EXPECT_EQ(status.problem(), Problem::other);
        EXPECT_EQ(status.lastSyncAt(), earlier);
    }
}

TEST_F(FolderEnumeratorTest, AFailedListingIsMappedAndLeavesTheIndexAlone) {
    auto store = storeWith();
    // An HTTP 507 with a quota body becomes insufficientQuota carrying the "problem.quota" key,
    // and the status records quota.
    transport->answer(507, R"({"error":"quota"})");
    EnumeratorHost host(folderOf("space.shared", store));
    auto observer = host.enumerateItems();
    ASSERT_TRUE(observer->waitForFinish());
    ASSERT_TRUE(tasksEnded());
    EXPECT_EQ(observer->error(), fp::Error::fileProvider(fp::FileProviderCode::insufficientQuota, "problem.quota"));
    EXPECT_EQ(status.problem(), Problem::quota);
    EXPECT_TRUE(store->snapshot()->items.empty());
}

}  // namespace
}  // namespace orvel::test
