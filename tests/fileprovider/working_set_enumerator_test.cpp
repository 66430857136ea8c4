/*
 * Tests the working-set enumerator against a fake transport and a prepared index store. For item
 * listing, it checks that both spaces' feeds are caught up from the index's cursors, then the
 * space folders and every live item are reported in batches with parents first. For change passes,
 * it checks that the anchor text is parsed, each feed is requested in order and the anchor is
 * advanced. Each case scripts `transport` answers in request order, runs the enumerator through
 * `EnumeratorHost` and waits for its finish. It then compares observer calls, requested URLs and
 * the status the fixture records.
 */
#include "fileprovider/working_set_enumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/errors/drive_error.h"
#include "fileprovider/file_provider_item.h"
#include "tests/fileprovider/enumerator_fixture.h"

namespace orvel::test {
namespace {

using ChangeKind = RecordingChangeObserver::Call::Kind;

// A drive of `count` live items: a folder every tenth item, the rest files in
// the folder made just before, listed children before their folders so that
// the order must be fixed; both spaces; plus three trashed items.
std::vector<DriveItem> liveDrive(int count) {
    std::vector<DriveItem> items;
    // Holds the most recent folder id; with count 0 the loop never runs and an empty vector is
    // returned.
    std::optional<std::string> folder;
    for (int i = 0; i < count; ++i) {
        const std::string id = "item-" + std::to_string(i);
        // Every third index goes to the shared space, so item-0 is a shared folder and item-1 a
        // personal file inside it.
        const Space space = i % 3 == 0 ? Space::shared : Space::personal;
        if (i % 10 == 0) {
            items.push_back(folderItem(id, space));
            // Files 1 to 9 land in item-0, files 11 to 19 in item-10, and so on.
            folder = id;
        } else {
            items.push_back(fileItem(id, space, folder));
        }
    }
    std::reverse(items.begin(), items.end());
    return items;
}

// Sizes in delivery order, so a test can compare the whole batch layout in one check.
std::vector<std::size_t> batchSizes(const RecordingEnumerationObserver& observer) {
    std::vector<std::size_t> sizes;
    for (const auto& batch : observer.batches()) sizes.push_back(batch.size());
    return sizes;
}

// Every reported service item whose parent was reported too comes after it.
void expectParentsFirst(const fp::ItemList& items) {
    std::map<fp::ItemIdentifier, std::size_t> position;
    // If an identifier repeats, the map keeps its last position.
    for (std::size_t i = 0; i < items.size(); ++i) position[items[i]->itemIdentifier()] = i;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items whose parent is absent from the list, such as the space folders or top-level
        // items, are not checked.
        auto parent = position.find(items[i]->parentItemIdentifier());
        if (parent != position.end()) {
            EXPECT_LT(parent->second, i) << items[i]->itemIdentifier();
        }
    }
}

class WorkingSetItemsTest : public EnumeratorTest {};

TEST_F(WorkingSetItemsTest, ReportsTheSpaceFoldersThenEveryLiveItemInBatchesOf200) {
    struct Case {
        int live;
        std::vector<std::size_t> batches;
    } cases[] = {{450, {2, 200, 200, 50}}, {200, {2, 200}}, {0, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        std::vector<DriveItem> items = liveDrive(c.live);
        // Trashed items sit in the index but must never be reported.
        for (const char* id : {"gone-1", "gone-2", "gone-3"}) items.push_back(trashed(fileItem(id)));
        auto store = storeWith(items, SyncAnchor{4, 9});
        // The two answers serve the catch-up requests from cursors 4 and 9, each saying no more
        // pages follow.
        transport->answer(200, pageJSON(4, false)).answer(200, pageJSON(9, false));
        recordEarlierStatus();

        EnumeratorHost host(workingSet(store));
        auto observer = host.enumerateItems();
        ASSERT_TRUE(observer->waitForFinish());
        ASSERT_TRUE(tasksEnded());

        EXPECT_EQ(batchSizes(*observer), c.batches);
        EXPECT_EQ(observer->batches().front(), (std::vector<fp::ItemIdentifier>{"space.personal", "space.shared"}));
        const fp::ItemList reported = observer->items();
        // Live items plus the two space folders, so no trashed item and no duplicate slipped in.
        EXPECT_EQ(reported.size(), static_cast<std::size_t>(c.live) + 2);
        expectParentsFirst(reported);
        for (const auto& item : reported) {
            // `rfind` from position 0 is a prefix test for the trashed identifiers.
            EXPECT_EQ(item->itemIdentifier().rfind("gone-", 0), std::string::npos);
        }
        EXPECT_TRUE(observer->finished());
        EXPECT_EQ(observer->nextPage(), std::nullopt);
        // Unlike an anchor that fails to parse, the final call did not arrive at once.
        EXPECT_EQ(observer->latch().finalAtOnce(), false);
        // Both feeds were caught up from the index's cursors first.
        const auto requests = requestedURLs(*transport);
        // Only the last two requests are compared, personal before shared.
        EXPECT_EQ(std::vector(requests.end() - 2, requests.end()),
                  (std::vector<std::string>{syncURL(Space::personal, 4), syncURL(Space::shared, 9)}));
        EXPECT_EQ(status.lastSyncAt(), now);
        EXPECT_EQ(status.problem(), std::nullopt);
    }
}

TEST_F(WorkingSetItemsTest, ListsWhatTheCatchUpBrought) {
    auto store = storeWith({fileItem("old"), fileItem("removed")});
    // The personal feed answers twice, at cursor 3 with more to come and then at 5; the second
    // page brings the child's folder and deletes "removed"; the shared feed answers once at cursor
    // 2.
    transport->answer(200, pageJSON(3, true, {fileItem("child", Space::personal, "folder")}))
        .answer(200, pageJSON(5, false, {folderItem("folder")}, {"removed"}))
        .answer(200, pageJSON(2, false, {fileItem("team", Space::shared)}));

    EnumeratorHost host(workingSet(store));
    auto observer = host.enumerateItems();
    ASSERT_TRUE(observer->waitForFinish());

    auto listed = identifiers(observer->items());
    // Beyond the two space folders only parent-before-child order is fixed, so the rest are sorted
    // before comparing.
    std::sort(listed.begin() + 2, listed.end());
    EXPECT_EQ(listed,
              (std::vector<fp::ItemIdentifier>{"space.personal", "space.shared", "child", "folder", "old", "team"}));
    expectParentsFirst(observer->items());
    // The stored cursor takes the last personal cursor, 5, and the shared cursor, 2.
    EXPECT_EQ(store->cursor(), (SyncAnchor{5, 2}));
}

TEST_F(WorkingSetItemsTest, AFailedCatchUpIsMappedAndRecordedAndNothingIsListed) {
    struct Case {
        // Cases cover a 503 answer, a transport failure on the second request, and a 403 plan
        // answer mapped to a code with its message key.
        std::function<void(FakeTransport&)> script;
        fp::Error expected;
        Problem recorded;
    } cases[] = {
        {[](FakeTransport& t) { t.answer(503, R"({"error":"unavailable"})"); },
         fp::Error::fileProvider(fp::FileProviderCode::serverUnreachable), Problem::other},
        {[](FakeTransport& t) { t.answer(200, pageJSON(1, false)).fail(DriveError::transport("reset")); },
         fp::Error::fileProvider(fp::FileProviderCode::serverUnreachable), Problem::offline},
        {[](FakeTransport& t) { t.answer(403, R"({"error":"plan_required"})"); },
         fp::Error::fileProvider(fp::FileProviderCode::cannotSynchronize, "problem.planRequired"),
         Problem::planRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.what());
        auto store = storeWith({fileItem("a")});
        c.script(*transport);
        recordEarlierStatus();

        EnumeratorHost host(workingSet(store));
        auto observer = host.enumerateItems();
        ASSERT_TRUE(observer->waitForFinish());
        ASSERT_TRUE(tasksEnded());

        EXPECT_EQ(observer->error(), c.expected);
        EXPECT_TRUE(observer->batches().empty());
        EXPECT_EQ(status.problem(), c.recorded);
        // The last sync time recorded earlier stays untouched on failure.
        EXPECT_EQ(status.lastSyncAt(), earlier);
    }
}

// One change pass, from the anchor the system sent to the pages the service answers.
struct PassCase {
    std::string name;
    fp::SyncAnchorData anchor;
    std::vector<std::string> pages;  // in request order
    // Expected request URLs in the order they are sent.
    std::vector<std::string> requests;
    std::vector<fp::ItemIdentifier> updated;
    std::vector<fp::ItemIdentifier> deleted;
    // The anchor the pass finishes with, and whether more changes are waiting.
    RecordingChangeObserver::Finish finish;
};

class WorkingSetChangesTest : public EnumeratorTest {};

TEST_F(WorkingSetChangesTest, OnePassReportsTheFeedsAndAdvancesTheAnchor) {
    const DriveItem a = fileItem("a"), b = fileItem("b", Space::shared);
    // In the first case the personal page moves 5 to 9 with more to come, so the shared feed is
    // not asked and its cursor 7 is kept. A more flag whose cursor did not move counts as complete
    // on the personal side and as nothing more on the shared side. Cursors from pages behind the
    // anchor never lower it, and the anchor's key order does not matter.
    const PassCase cases[] = {
        {"personal has more: the shared space waits",
         "v1:p=5;s=7",
         {pageJSON(9, true, {a}, {"d"})},
         {syncURL(Space::personal, 5)},
         {"a"},
         {"d"},
         {"v1:p=9;s=7", true}},
        {"personal complete, shared has more: merged",
         "v1:p=5;s=7",
         {pageJSON(9, false, {a}), pageJSON(12, true, {b}, {"e"})},
         {syncURL(Space::personal, 5), syncURL(Space::shared, 7)},
         {"a", "b"},
         {"e"},
         {"v1:p=9;s=12", true}},
        {"both complete",
         "v1:s=7;p=5",
         {pageJSON(9, false, {a}), pageJSON(12, false, {}, {"a"})},
         {syncURL(Space::personal, 5), syncURL(Space::shared, 7)},
         {},
         {"a"},
         {"v1:p=9;s=12", false}},
        {"a personal more that did not move counts as complete",
         "v1:p=5;s=7",
         {pageJSON(5, true, {a}), pageJSON(8, false)},
         {syncURL(Space::personal, 5), syncURL(Space::shared, 7)},
         {"a"},
         {},
         {"v1:p=5;s=8", false}},
        {"a shared more that did not move is not more coming",
         "v1:p=5;s=7",
         {pageJSON(6, false), pageJSON(7, true, {b})},
         {syncURL(Space::personal, 5), syncURL(Space::shared, 7)},
         {"b"},
         {},
         {"v1:p=6;s=7", false}},
        {"an anchor ahead of the pages keeps its cursors",
         "v1:p=20;s=30",
         {pageJSON(15, true), pageJSON(25, true)},
         {syncURL(Space::personal, 20), syncURL(Space::shared, 30)},
         {},
         {},
         {"v1:p=20;s=30", false}},
        {"pages without changes report only the finish",
         "v1:p=0;s=0",
         {pageJSON(3, false), pageJSON(4, false)},
         {syncURL(Space::personal, 0), syncURL(Space::shared, 0)},
         {},
         {},
         {"v1:p=3;s=4", false}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh transport and API per case keep scripted answers and recorded requests from
        // leaking between cases.
        transport = std::make_shared<FakeTransport>();
        api = makeAPI();
        // The index knows "d" and "e" so the pages' deletions refer to existing items.
        auto store = storeWith({fileItem("d"), fileItem("e", Space::shared)});
        for (const std::string& page : c.pages) transport->answer(200, page);
        recordEarlierStatus();

        EnumeratorHost host(workingSet(store));
        auto observer = host.enumerateChanges(c.anchor);
        ASSERT_TRUE(observer->waitForFinish());
        ASSERT_TRUE(tasksEnded());

        EXPECT_EQ(requestedURLs(*transport), c.requests);
        EXPECT_EQ(observer->updated(), c.updated);
        EXPECT_EQ(observer->deleted(), c.deleted);
        EXPECT_EQ(observer->finish(), c.finish);
        // Each list at most once, updates first, the finish last.
        std::vector<ChangeKind> kinds;
        // The expected sequence of observer calls is derived from the case: updates only if any,
        // deletions only if any, then the finish.
        if (!c.updated.empty()) kinds.push_back(ChangeKind::updates);
        if (!c.deleted.empty()) kinds.push_back(ChangeKind::deletions);
        kinds.push_back(ChangeKind::finish);
        EXPECT_EQ(observer->kinds(), kinds);
        EXPECT_EQ(observer->latch().finalAtOnce(), false);
        EXPECT_EQ(status.lastSyncAt(), now);
        EXPECT_EQ(status.problem(), std::nullopt);
    }
}

TEST_F(WorkingSetChangesTest, AnAnchorThatDoesNotParseExpiresAtOnceAndTouchesNothing) {
    auto store = storeWith();
    recordEarlierStatus();
    EnumeratorHost host(workingSet(store));
    // Empty text, another version prefix, a negative cursor, a missing shared cursor and free text
    // must each be rejected.
    for (const char* anchor : {"", "v2:p=1;s=1", "v1:p=-1;s=0", "v1:p=1", "not an anchor"}) {
        SCOPED_TRACE(anchor);
        auto observer = host.enumerateChanges(anchor);
        // Exactly one final call per enumeration, delivered before `enumerateChanges` returns.
        ASSERT_EQ(observer->latch().finalCount(), 1u);
        EXPECT_EQ(observer->latch().finalAtOnce(), true);
        EXPECT_EQ(observer->error(), fp::Error::fileProvider(fp::FileProviderCode::syncAnchorExpired));
    }
    ASSERT_TRUE(tasksEnded());
    // Rejection happens before any request, and the status, including the quota problem recorded
    // earlier, is left as it was.
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_EQ(status.lastSyncAt(), earlier);
    EXPECT_EQ(status.problem(), Problem::quota);
}

TEST_F(WorkingSetChangesTest, ASharedPageFailureReportsNothingOfThePersonalPage) {
    auto store = storeWith();
    // The personal page succeeds with an item, then the shared request gets a 500.
    transport->answer(200, pageJSON(4, false, {fileItem("a")})).answer(500, R"({"error":"boom"})");
    recordEarlierStatus();

    EnumeratorHost host(workingSet(store));
    auto observer = host.enumerateChanges("v1:p=0;s=0");
    ASSERT_TRUE(observer->waitForFinish());
    ASSERT_TRUE(tasksEnded());

    // Only the error is reported, though the personal page held an update.
    EXPECT_EQ(observer->kinds(), std::vector{ChangeKind::error});
    EXPECT_EQ(observer->error(), fp::Error::fileProvider(fp::FileProviderCode::serverUnreachable));
    EXPECT_EQ(status.problem(), Problem::other);
    EXPECT_EQ(status.lastSyncAt(), earlier);
    // The page stays applied: a later pass from the same anchor reports it again.
    EXPECT_TRUE(store->item("a"));
}

TEST_F(WorkingSetChangesTest, ANewerVersionInTheIndexIsReportedInsteadOfThePages) {
    struct Case {
        std::string name;
        DriveItem inIndex;
        DriveItem onPage;
        std::vector<fp::ItemIdentifier> updated;
        std::vector<fp::ItemIdentifier> deleted;
        std::string reportedVersion;
    } cases[] = {
        {"a concurrent modify stored version 5",
         fileItem("a", Space::personal, std::nullopt, 5),
         fileItem("a", Space::personal, std::nullopt, 3),
         {"a"},
         {},
         "5"},
        {"the index is older: the page's item",
         fileItem("a", Space::personal, std::nullopt, 2),
         fileItem("a", Space::personal, std::nullopt, 3),
         {"a"},
         {},
         "3"},
        {"the newer version went to the trash",
         trashed(fileItem("a", Space::personal, std::nullopt, 5)),
         fileItem("a", Space::personal, std::nullopt, 3),
         {},
         {"a"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = storeWith({c.inIndex});
        // The second answer is an empty shared page, so only the personal page brings the item.
        transport->answer(200, pageJSON(1, false, {c.onPage})).answer(200, pageJSON(1, false));

        EnumeratorHost host(workingSet(store));
        auto observer = host.enumerateChanges("v1:p=0;s=0");
        ASSERT_TRUE(observer->waitForFinish());

        EXPECT_EQ(observer->updated(), c.updated);
        EXPECT_EQ(observer->deleted(), c.deleted);
        if (!c.updated.empty()) {
            // The reported item carries the higher of the index and page versions, 5 over 3 in the
            // first case.
            EXPECT_EQ(observer->updatedItems().front()->itemVersion().contentVersion, c.reportedVersion);
        }
    }
}

TEST_F(WorkingSetChangesTest, ANewerVersionUnderAnotherParentStillComesAfterIt) {
    // The page has the file at the top; the index already knows it moved into a folder the page also brings.
    auto store = storeWith({fileItem("x", Space::personal, "f", 4)});
    // The page lists x, version 3, at the top before folder f, while the index holds x at version
    // 4 inside f.
    transport->answer(200, pageJSON(1, false, {fileItem("x", Space::personal, std::nullopt, 3), folderItem("f")}))
        .answer(200, pageJSON(1, false));

    EnumeratorHost host(workingSet(store));
    auto observer = host.enumerateChanges("v1:p=0;s=0");
    ASSERT_TRUE(observer->waitForFinish());
    // f is reported before x, because the reported x is the index's version, whose parent is f.
    EXPECT_EQ(observer->updated(), (std::vector<fp::ItemIdentifier>{"f", "x"}));
}

}  // namespace
}  // namespace orvel::test
