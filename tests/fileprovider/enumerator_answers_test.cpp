/*
 * Checks what enumerators answer without asking the service, each driven through an EnumeratorHost
 * whose observers record the calls. For each case the tests assert a single final call, whether it
 * came at once, what was listed or returned, and, where relevant, that the transport got no
 * request. The anchors returned by enumerateChanges are compared with those sent, and the one from
 * currentSyncAnchor with the store's cursor.
 */
#include <gtest/gtest.h>

#include "fileprovider/empty_enumerator.h"
#include "fileprovider/file_provider_item.h"
#include "fileprovider/root_enumerator.h"
#include "tests/fileprovider/enumerator_fixture.h"

// What every enumerator answers without the service: the root's listing, the
// trash's, the "no changes" of all but the working set, and the current anchor.
namespace orvel::test {
namespace {

class EnumeratorAnswersTest : public EnumeratorTest {};

TEST_F(EnumeratorAnswersTest, TheRootListsTheTwoSpaceFoldersAtOnce) {
    // The store holds a file, yet the root lists only the two space folders.
    EnumeratorHost host(std::make_shared<RootEnumerator>(storeWith({fileItem("a")}), executor));
    auto observer = host.enumerateItems("some page");
    ASSERT_EQ(observer->latch().finalCount(), 1u);
    EXPECT_EQ(observer->latch().finalAtOnce(), true);
    EXPECT_EQ(observer->batches(), (std::vector<std::vector<fp::ItemIdentifier>>{{"space.personal", "space.shared"}}));
    // Only the second item's display name is pinned, to this fixed text.
    EXPECT_EQ(observer->items()[1]->filename(), "Общий диск компании");
    EXPECT_TRUE(observer->finished());
    // A page was passed in, but no next page is offered.
    EXPECT_EQ(observer->nextPage(), std::nullopt);
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(EnumeratorAnswersTest, TheTrashFinishesAtOnceWithNothing) {
    EnumeratorHost host(std::make_shared<EmptyEnumerator>());
    auto observer = host.enumerateItems();
    ASSERT_EQ(observer->latch().finalCount(), 1u);
    EXPECT_EQ(observer->latch().finalAtOnce(), true);
    EXPECT_TRUE(observer->batches().empty());
    EXPECT_TRUE(observer->finished());
    EXPECT_EQ(observer->nextPage(), std::nullopt);
}

TEST_F(EnumeratorAnswersTest, AllButTheWorkingSetAnswerNoChangesAtOnceWithTheAnchorTheyGot) {
    // The store's cursor {3,4} differs from both anchors sent, so an echoed anchor cannot have
    // come from the store.
    auto store = storeWith({}, SyncAnchor{3, 4});
    std::shared_ptr<fp::Enumerator> enumerators[] = {
        std::make_shared<RootEnumerator>(store, executor),
        std::make_shared<EmptyEnumerator>(),
        folderOf("space.personal", store),
        folderOf("some-folder", store),
    };
    for (auto& enumerator : enumerators) {
        EnumeratorHost host(enumerator);
        // Not even parsed: the system gets back exactly what it sent.
        for (const char* anchor : {"v1:p=1;s=2", "anything at all"}) {
            auto observer = host.enumerateChanges(anchor);
            ASSERT_EQ(observer->latch().finalCount(), 1u);
            EXPECT_EQ(observer->latch().finalAtOnce(), true);
            EXPECT_EQ(observer->kinds(), std::vector{RecordingChangeObserver::Call::Kind::finish});
            // Each finish carries the sent anchor with moreComing false.
            EXPECT_EQ(observer->finish(), (RecordingChangeObserver::Finish{anchor, false}));
        }
    }
    EXPECT_EQ(transport->requestCount(), 0u);
}

TEST_F(EnumeratorAnswersTest, TheCurrentAnchorIsTheIndexCursorFromATaskAndZeroForTheTrash) {
    auto store = storeWith({}, SyncAnchor{12, 34});
    struct Case {
        std::shared_ptr<fp::Enumerator> enumerator;
        std::string anchor;
        bool atOnce;
    } cases[] = {
        {workingSet(store), "v1:p=12;s=34", false},
        {folderOf("space.shared", store), "v1:p=12;s=34", false},
        {std::make_shared<RootEnumerator>(store, executor), "v1:p=12;s=34", false},
        {std::make_shared<EmptyEnumerator>(), SyncAnchor::zero.description(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        EnumeratorHost host(c.enumerator);
        auto answer = host.currentSyncAnchor();
        ASSERT_TRUE(answer.waitForAnswer());
        EXPECT_EQ(answer.answer(), std::tuple{std::optional<fp::SyncAnchorData>(c.anchor)});
        EXPECT_EQ(answer.answeredAtOnce(), c.atOnce);
    }
    // Pins the text of the zero anchor that the trash case expects.
    EXPECT_EQ(SyncAnchor::zero.description(), "v1:p=0;s=0");
}

}  // namespace
}  // namespace orvel::test
