/*
 * Checks the extension's frame: which enumerator each container gets, how item lookups are
 * answered, and how content fetches place their files. Two helpers read a file's bytes and count a
 * folder's entries. Lookups of containers are answered inside the call. Service items are taken
 * from the index first and otherwise looked for after one catch-up. Fetches must leave exactly one
 * owner-only file in the domain's temporary folder, or in the fallback folder without a domain
 * manager, and nothing on failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fileprovider/empty_enumerator.h"
#include "fileprovider/folder_enumerator.h"
#include "fileprovider/root_enumerator.h"
#include "fileprovider/working_set_enumerator.h"
#include "tests/fileprovider/extension_fixture.h"

// The extension's frame, its enumerator factory, item lookup and content fetch.
namespace orvel::test {
namespace {

using fp::FileProviderCode::noSuchItem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A folder that does not exist counts as empty instead of making the directory iterator throw.
std::size_t entriesIn(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class ExtensionLookupTest : public ExtensionTest {};

// The working set, root and trash containers each get their own enumerator kind. Any other
// identifier, even a file's, gets a folder enumerator. Each call makes a new object, so two calls
// for the same container never share one.
TEST_F(ExtensionLookupTest, TheFactoryMakesANewEnumeratorForEveryContainer) {
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a");
    store->catchUpAll();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<WorkingSetEnumerator>(extension->enumerator(std::string(fp::workingSetContainer))));
    EXPECT_TRUE(std::dynamic_pointer_cast<RootEnumerator>(extension->enumerator(std::string(fp::rootContainer))));
    EXPECT_TRUE(std::dynamic_pointer_cast<EmptyEnumerator>(extension->enumerator(std::string(fp::trashContainer))));
    for (const std::string& container : {std::string("space.personal"), std::string("space.shared"), file.id}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<FolderEnumerator>(extension->enumerator(container))) << container;
    }
    EXPECT_NE(extension->enumerator("space.shared"), extension->enumerator("space.shared"));
}

// The root and both space folders come back as items, and the working set and trash as noSuchItem,
// all inside the call with no request. The progress has one unit, none completed.
TEST_F(ExtensionLookupTest, ContainersAndSpaceFoldersAreAnsweredAtOnce) {
    struct Case {
        std::string identifier;
        std::optional<fp::ItemIdentifier> item;
        std::optional<fp::Error> error;
    };
    const Case cases[] = {
        {std::string(fp::rootContainer), std::string(fp::rootContainer), std::nullopt},
        {"space.personal", "space.personal", std::nullopt},
        {"space.shared", "space.shared", std::nullopt},
        {std::string(fp::workingSetContainer), std::nullopt, fp::Error::fileProvider(noSuchItem)},
        {std::string(fp::trashContainer), std::nullopt, fp::Error::fileProvider(noSuchItem)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        ItemAnswer answer;
        auto progress = answer.call([&](auto completion) { return extension->item(c.identifier, completion); });
        ASSERT_TRUE(answer.waitForAnswer());
        EXPECT_EQ(answer.answeredAtOnce(), true);
        const auto answered = answer.answer().value();
        const auto& [item, error] = answered;
        EXPECT_EQ(item ? std::optional(item->itemIdentifier()) : std::nullopt, c.item);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(progress->totalUnitCount(), 1);
        EXPECT_EQ(progress->completedUnitCount(), 0);
    }
    EXPECT_TRUE(requestLines().empty());
}

// Service items are answered after the call returns. A live indexed item comes from the index with
// no sync. An item the index holds as trashed, and an unknown id, each cost one catch-up (two
// syncs). After that catch-up the restored item is found and the unknown one is noSuchItem.
TEST_F(ExtensionLookupTest, AServiceItemIsLookedUpInTheIndexThenAfterOneCatchUp) {
    const auto live = service.drive().addFile(fake::personalSpace, "live.txt", "l");
    const auto revived = service.drive().addFile(fake::sharedSpace, "revived.txt", "r");
    service.drive().trash(revived.id);
    store->catchUpAll();
    // The index must see it as trashed, so its lookup can't be answered from the index.
    ASSERT_TRUE(store->item(revived.id)->isTrashed());
    // The service brings it back: a newer version without a trash date.
    service.drive().restore(revived.id);
    service.requests().clear();

    struct Case {
        std::string id;
        std::optional<std::string> name;
        std::size_t syncRequests;
    };
    const Case cases[] = {
        {live.id, "live.txt", 0},
        {revived.id, "revived.txt", 2},
        {"unknown", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        service.requests().clear();
        // Set beforehand so any problem written by the lookup would show; a missing item must
        // leave it as quota.
        status.setProblem(Problem::quota);
        ItemAnswer answer;
        auto progress = answer.call([&](auto completion) { return extension->item(c.id, completion); });
        ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
        ASSERT_TRUE(extension->waitIdle(answerTimeout));
        EXPECT_EQ(answer.answeredAtOnce(), false);
        const auto answered = answer.answer().value();
        const auto& [item, error] = answered;
        if (c.name) {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->filename(), *c.name);
            EXPECT_FALSE(error);
        } else {
            EXPECT_FALSE(item);
            EXPECT_EQ(error, fp::Error::fileProvider(noSuchItem));
        }
        EXPECT_EQ(service.requestCount("/api/drive/sync"), c.syncRequests);
        // The unit completes once answered, whether the item was found or not.
        EXPECT_EQ(progress->completedUnitCount(), 1) << "done after the answer, found or not";
        EXPECT_EQ(status.problem(), Problem::quota) << "a missing item records nothing";
    }
}

// A fetch writes the bytes to one new file in the domain's temporary folder, readable and writable
// by its owner only. The progress runs to 100 units and ends finished.
TEST_F(ExtensionLookupTest, AFetchLeavesOneNewFileInTheDomainsTemporaryFolder) {
    const auto file = service.drive().addFile(fake::personalSpace, "report.pdf", "%PDF-1.7 contents");
    store->catchUpAll();
    FetchAnswer answer;
    auto progress =
        answer.call([&](auto completion) { return extension->fetchContents(file.id, std::nullopt, completion); });
    ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
    const auto answered = answer.answer().value();
    const auto& [path, item, error] = answered;
    ASSERT_FALSE(error) << error->what();
    ASSERT_TRUE(path && item);
    EXPECT_EQ(path->parent_path(), temporaryFolder());
    EXPECT_EQ(entriesIn(temporaryFolder()), 1u);
    EXPECT_EQ(contentsOf(*path), "%PDF-1.7 contents");
    // Masked with perms::all so only the permission bits are compared.
    EXPECT_EQ((std::filesystem::status(*path).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(item->itemIdentifier(), file.id);
    EXPECT_EQ(progress->totalUnitCount(), 100);
    EXPECT_TRUE(progress->isFinished());
}

// A space folder can't be fetched and is answered at once with noSuchItem and no problem. A folder
// item and a file are answered later, also as noSuchItem, with Problem::other. No case may leave a
// file in the temporary folder.
TEST_F(ExtensionLookupTest, AFetchThatCannotBeMadeIsMappedAndLeavesNoFile) {
    const auto folderItem = service.drive().addFolder(fake::personalSpace, "Docs");
    const auto file = service.drive().addFile(fake::personalSpace, "gone.txt", "x");
    store->catchUpAll();
    service.failures().failNext(1, 404, R"({"error":"not_found"})", "/api/drive/items/");

    struct Case {
        std::string id;
        fp::Error error;
        std::optional<Problem> problem;
        bool atOnce;
    };
    const Case cases[] = {
        {"space.personal", fp::Error::fileProvider(noSuchItem), std::nullopt, true},
        {folderItem.id, fp::Error::fileProvider(noSuchItem), Problem::other, false},
        {file.id, fp::Error::fileProvider(noSuchItem), Problem::other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Reset per case so each case's problem is its own.
        status.setProblem(std::nullopt);
        FetchAnswer answer;
        answer.call([&](auto completion) { return extension->fetchContents(c.id, std::nullopt, completion); });
        ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
        ASSERT_TRUE(extension->waitIdle(answerTimeout));
        EXPECT_EQ(answer.answeredAtOnce(), c.atOnce);
        const auto answered = answer.answer().value();
        const auto& [path, item, error] = answered;
        EXPECT_FALSE(path);
        EXPECT_FALSE(item);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(status.problem(), c.problem);
    }
    EXPECT_EQ(entriesIn(temporaryFolder()), 0u);
}

// With the domain removed from the registry there is no manager to give a temporary folder. The
// download goes to fallbackTemporaryFolder from services(), and that folder is made owner-only.
TEST_F(ExtensionLookupTest, WithoutADomainManagerDownloadsGoToTheProgramsPrivateFolder) {
    registry->remove(domain);
    const auto file = service.drive().addFile(fake::sharedSpace, "a.txt", "abc");
    store->catchUpAll();
    FetchAnswer answer;
    answer.call([&](auto completion) { return extension->fetchContents(file.id, std::nullopt, completion); });
    ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
    const auto answered = answer.answer().value();
    const auto& [path, item, error] = answered;
    ASSERT_TRUE(path);
    EXPECT_EQ(path->parent_path(), folder / "private" / "tmp");
    EXPECT_EQ((std::filesystem::status(path->parent_path()).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all);
}

// Invalidating the extension just after a fetch starts must not cut it off: the fetch still
// answers, without an error.
TEST_F(ExtensionLookupTest, InvalidateLetsARunningFetchFinishAndAnswer) {
    const auto file = service.drive().addFile(fake::personalSpace, "slow.txt", "slow bytes");
    store->catchUpAll();
    FetchAnswer answer;
    answer.call([&](auto completion) { return extension->fetchContents(file.id, std::nullopt, completion); });
    extension->invalidate();
    ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
    EXPECT_FALSE(std::get<2>(*answer.answer()));
}

}  // namespace
}  // namespace orvel::test
