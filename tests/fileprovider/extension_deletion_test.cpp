/*
 * Checks the extension's deleteItem. Service items go to the service's trash and leave the index.
 * The root and space folders are refused at once. An id unknown to the index costs one catch-up. A
 * failed catch-up is never reported as success. A base version that names another version rejects
 * the deletion, and folders with live children need the recursive option. Each deletion runs
 * through remove, which waits for the answer and for the extension to go idle. It then returns the
 * error, whether the answer came at once, and the completed units of a progress whose total must
 * be 1.
 */
#include <gtest/gtest.h>

#include "tests/fileprovider/extension_fixture.h"

// Deleting an item moves it to the service's trash and drops it from the index.
namespace orvel::test {
namespace {

using fp::FileProviderCode::deletionRejected;
using fp::FileProviderCode::directoryNotEmpty;

class ExtensionDeletionTest : public ExtensionTest {
protected:
    // The result of one deletion: its error, whether it was answered inside the call, and the
    // completed unit count of its progress.
    struct Deleted {
        std::optional<fp::Error> error;
        bool atOnce = false;
        std::int64_t completedUnits = 0;
    };

    // The base version string is used for both parts of the item version. An empty default means
    // no version was given. The expectations inside make every deletion in this file check a total
    // unit count of 1.
    Deleted remove(const std::string& id, std::string baseVersion = "", std::uint32_t options = 0) {
        DeleteAnswer answer;
        auto progress = answer.call([&](auto completion) {
            return extension->deleteItem(id, fp::ItemVersion{baseVersion, baseVersion}, options, completion);
        });
        EXPECT_TRUE(answer.waitForAnswer(answerTimeout));
        EXPECT_TRUE(extension->waitIdle(answerTimeout));
        EXPECT_EQ(progress->totalUnitCount(), 1);
        // answeredAtOnce has no value if the recorder could not tell; that is read as not at once.
        return Deleted{std::get<0>(answer.answer().value()), answer.answeredAtOnce().value_or(false),
                       progress->completedUnitCount()};
    }

    // The drive item's version as a plain decimal string, the form the base-version test below
    // compares against.
    static std::string version(const fake::FakeItem& item) { return std::to_string(item.version); }
};

// These three are refused with a write-permission error inside the call and send nothing.
TEST_F(ExtensionDeletionTest, TheRootAndTheSpaceFoldersCannotBeDeleted) {
    for (const std::string& id :
         {std::string(fp::rootContainer), std::string("space.personal"), std::string("space.shared")}) {
        SCOPED_TRACE(id);
        const Deleted deleted = remove(id);
        EXPECT_EQ(deleted.error, fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission));
        EXPECT_TRUE(deleted.atOnce);
    }
    EXPECT_TRUE(requestLines().empty());
}

// A normal deletion trashes the item on the service, drops it from the index and completes its one
// unit.
TEST_F(ExtensionDeletionTest, AServiceFileGoesToTheTrashAndLeavesTheIndex) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    store->catchUpAll();
    const Deleted deleted = remove(file.id, version(file));
    EXPECT_FALSE(deleted.error);
    EXPECT_FALSE(deleted.atOnce);
    EXPECT_EQ(deleted.completedUnits, 1);
    EXPECT_TRUE(service.drive().item(file.id)->trashedAt);
    EXPECT_FALSE(store->item(file.id));
    // The index clock never moves, so the file holds the removal only after a flush; a fresh load
    // then shows it gone.
    extension->flushIndex();
    EXPECT_FALSE(ItemIndex::load(indexFile).item(file.id));
}

TEST_F(ExtensionDeletionTest, AnIDTheIndexLostIsLookedUpBeforeAnythingIsAnswered) {
    // On the service but not in the index (a new index after a loss): it is
    // found by one catch-up and really trashed, not answered as done.
    const auto kept = service.drive().addFile(fake::sharedSpace, "kept.txt", "k");
    // No catch-up ran first, so the index does not know this item.
    const Deleted deleted = remove(kept.id, version(kept));
    EXPECT_FALSE(deleted.error);
    EXPECT_TRUE(service.drive().item(kept.id)->trashedAt);
    // Two sync requests are the one catch-up, one per space.
    EXPECT_EQ(service.requestCount("/api/drive/sync"), 2u);

    // Unknown to the service too: done, after the one catch-up, with nothing sent.
    service.requests().clear();
    // An id found nowhere is answered as done with no unit completed; its requests are only the
    // catch-up's two syncs.
    const Deleted unknown = remove("never-there");
    EXPECT_FALSE(unknown.error);
    EXPECT_EQ(unknown.completedUnits, 0);
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"GET /api/drive/sync", "GET /api/drive/sync"}));
}

// A sync failure during deletion becomes serverUnreachable and records Problem::other, and the
// item is not trashed. This holds whether or not the index knew the item.
TEST_F(ExtensionDeletionTest, AFailedCatchUpIsTheAnswerNeverASuccess) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    for (bool known : {false, true}) {
        SCOPED_TRACE(known ? "in the index" : "not in the index");
        // The catch-up runs before the failure is armed, so the failure hits a sync made by the
        // deletion itself; even a known item is caught up before it is trashed.
        if (known) store->catchUpAll();
        service.failures().failNext(1, 503, R"({"error":"busy"})", "/api/drive/sync");
        const Deleted deleted = remove(file.id, version(file));
        EXPECT_EQ(deleted.error, fp::Error::fileProvider(fp::FileProviderCode::serverUnreachable));
        EXPECT_EQ(deleted.completedUnits, 1);
        EXPECT_EQ(status.problem(), Problem::other);
        EXPECT_FALSE(service.drive().item(file.id)->trashedAt);
    }
}

// Items trashed or deleted on the service after the index last saw them are found gone by the
// deletion's catch-up. They are answered as done with no request ending in /trash.
TEST_F(ExtensionDeletionTest, WhatTheCatchUpShowsGoneIsDoneWithoutATrashCall) {
    const auto trashedThere = service.drive().addFile(fake::personalSpace, "t.txt", "t");
    const auto deletedThere = service.drive().addFile(fake::personalSpace, "d.txt", "d");
    store->catchUpAll();
    service.drive().trash(trashedThere.id);
    service.drive().deletePermanently(deletedThere.id);
    for (const auto& item : {trashedThere, deletedThere}) {
        SCOPED_TRACE(item.name);
        service.requests().clear();
        EXPECT_FALSE(remove(item.id, version(item)).error);
        for (const std::string& line : requestLines()) EXPECT_FALSE(line.ends_with("/trash")) << line;
    }
}

// A readable base version older than the service's rejects the deletion and leaves the item alone.
// A base that is not a number does not reject it, and the item is trashed.
TEST_F(ExtensionDeletionTest, TheBaseVersionRejectsOnlyWhenItNamesAnotherVersion) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    store->catchUpAll();
    const Deleted older = remove(file.id, std::to_string(file.version - 1));
    EXPECT_EQ(older.error, fp::Error::fileProvider(deletionRejected));
    EXPECT_FALSE(service.drive().item(file.id)->trashedAt);

    const Deleted unreadable = remove(file.id, "not a version");
    EXPECT_FALSE(unreadable.error);
    EXPECT_TRUE(service.drive().item(file.id)->trashedAt);
}

// Docs holds Inner, which holds deep.txt. Without the recursive option, deleting Docs is rejected
// with directoryNotEmpty; with it, Docs is trashed and all three leave the index. An empty folder
// needs no option.
TEST_F(ExtensionDeletionTest, AFolderWithLiveChildrenNeedsTheRecursiveOption) {
    const auto docs = service.drive().addFolder(fake::personalSpace, "Docs");
    const auto inner = service.drive().addFolder(fake::personalSpace, "Inner", docs.id);
    const auto deep = service.drive().addFile(fake::personalSpace, "deep.txt", "d", inner.id);
    const auto empty = service.drive().addFolder(fake::personalSpace, "Empty");
    store->catchUpAll();

    EXPECT_EQ(remove(docs.id, version(docs)).error, fp::Error::fileProvider(directoryNotEmpty));
    EXPECT_FALSE(service.drive().item(docs.id)->trashedAt);

    EXPECT_FALSE(remove(docs.id, version(docs), fp::DeleteOption::recursive).error);
    EXPECT_TRUE(service.drive().item(docs.id)->trashedAt);
    // Its live contents left the index with it: they would otherwise be
    // offered again under a folder that is gone.
    for (const auto& id : {docs.id, inner.id, deep.id}) EXPECT_FALSE(store->item(id)) << id;

    EXPECT_FALSE(remove(empty.id, version(empty)).error);
    EXPECT_TRUE(service.drive().item(empty.id)->trashedAt);
}

// A 404 from the trash call means the item is already gone, so the answer is success and the index
// entry is dropped.
TEST_F(ExtensionDeletionTest, ATrashAnsweredNotFoundStillLeavesTheIndex) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    store->catchUpAll();
    service.failures().failNext(1, 404, R"({"error":"not_found"})", "/api/drive/items/");
    const Deleted deleted = remove(file.id, version(file));
    EXPECT_FALSE(deleted.error);
    EXPECT_EQ(deleted.completedUnits, 1);
    EXPECT_FALSE(store->item(file.id));
}

// Any other trash failure is mapped to an error and a status problem (403 read_only becomes a
// write-permission error and readOnly). The index keeps the item, so it is still offered.
TEST_F(ExtensionDeletionTest, AnotherTrashFailureIsMappedAndKeepsTheIndex) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    store->catchUpAll();
    service.failures().failNext(1, 403, R"({"error":"read_only"})", "/api/drive/items/");
    const Deleted deleted = remove(file.id, version(file));
    EXPECT_EQ(deleted.error, fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission));
    EXPECT_EQ(deleted.completedUnits, 1);
    EXPECT_EQ(status.problem(), Problem::readOnly);
    EXPECT_TRUE(store->item(file.id));
}

}  // namespace
}  // namespace orvel::test
