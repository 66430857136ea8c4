/*
 * Runs the working-set and folder enumerators against the fake service over the real transport.
 * The single test fills the drive across both spaces, lists the working set, takes its current
 * anchor and then changes the drive. It then calls enumerateChanges repeatedly, each time from the
 * previous pass's anchor, until one answers with moreComing false, and checks the collected
 * updates and deletions. Last, it lists one folder live. All enumerators share one index store,
 * executor and status.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fileprovider/error_mapping.h"
#include "fileprovider/folder_enumerator.h"
#include "fileprovider/working_set_enumerator.h"
#include "platform/fileprovider/executor.h"
#include "shared/status/shared_state.h"
#include "tests/integration/signed_in_service.h"
#include "tests/support/fileprovider/enumerator_host.h"
#include "tests/support/temp_folder.h"

// The enumerators against the fake service over the real transport: a first
// listing of the working set, changes made elsewhere followed through the
// change feed until nothing more is coming, and a folder listed live.
namespace orvel::test {
namespace {

using namespace std::chrono_literals;

class EnumeratorsAgainstTheService : public ServiceTest {
protected:
    TempFolder folder;
    Preferences suite = *Preferences::suite(folder.path(), "group.test");
    SharedState status{suite};
    ErrorMapping errors{status, LocalizationTable()};
    // The API signs in with tokens that the fake service itself issued, kept in memory.
    DriveAPI api{issuer, transport,
                 manager(std::make_shared<MemoryTokenStorage>(stored(service.auth().issueTokens(), 3600)))};
    std::shared_ptr<IndexStore> store = std::make_shared<IndexStore>(folder / "index-v1.json", api);
    // Declared last, so destroyed first: its tasks end before what they use goes.
    fp::Executor executor;

    // The tests do not assert the order of items, so identifiers are sorted before they are
    // compared.
    static std::vector<fp::ItemIdentifier> sorted(std::vector<fp::ItemIdentifier> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(EnumeratorsAgainstTheService, ListsTheDriveThenFollowsItsChanges) {
    fake::FakeDrive& drive = service.drive();
    // A page size of 2 makes both the first listing and the change feed span several pages.
    drive.setPageSize(2);
    const auto docs = drive.addFolder(fake::personalSpace, "Docs");
    const auto report = drive.addFile(fake::personalSpace, "report.pdf", "%PDF", docs.id);
    const auto notes = drive.addFile(fake::personalSpace, "notes.txt", "hello", docs.id);
    const auto team = drive.addFolder(fake::sharedSpace, "Team");
    const auto plan = drive.addFile(fake::sharedSpace, "plan.md", "# plan", team.id);
    const auto old = drive.addFile(fake::personalSpace, "old.txt", "x");
    drive.trash(old.id);

    EnumeratorHost workingSet(std::make_shared<WorkingSetEnumerator>(store, errors, status, executor));
    auto listing = workingSet.enumerateItems();
    ASSERT_TRUE(listing->waitForFinish());
    ASSERT_FALSE(listing->error());
    // Both space folders and the five live items are listed. old.txt is absent because it was
    // trashed before the listing.
    EXPECT_EQ(sorted(identifiers(listing->items())),
              sorted({"space.personal", "space.shared", docs.id, report.id, notes.id, team.id, plan.id}));
    // The last sync time is checked only after the executor is idle, once the enumeration's tasks
    // have ended.
    ASSERT_TRUE(executor.waitIdle(10s));
    EXPECT_TRUE(status.lastSyncAt());

    auto current = workingSet.currentSyncAnchor();
    ASSERT_TRUE(current.waitForAnswer());
    fp::SyncAnchorData anchor = *std::get<0>(*current.answer());

    const auto added = drive.addFile(fake::sharedSpace, "minutes.txt", "minutes", team.id);
    drive.rename(report.id, "report-final.pdf");
    drive.trash(notes.id);
    // The rename should come back as an update, and both the trash and the permanent deletion as
    // deletions.
    drive.deletePermanently(plan.id);

    std::vector<fp::ItemIdentifier> updated, deleted;
    // Each pass starts from the anchor the previous one finished with. The loop ends on the first
    // finish with moreComing false, and it stops the test if a pass ends in error.
    for (bool moreComing = true; moreComing;) {
        auto pass = workingSet.enumerateChanges(anchor);
        ASSERT_TRUE(pass->waitForFinish());
        ASSERT_TRUE(pass->finish()) << pass->error()->what();
        for (const auto& id : pass->updated()) updated.push_back(id);
        for (const auto& id : pass->deleted()) deleted.push_back(id);
        anchor = pass->finish()->anchor;
        moreComing = pass->finish()->moreComing;
    }
    EXPECT_EQ(sorted(updated), sorted({added.id, report.id}));
    EXPECT_EQ(sorted(deleted), sorted({notes.id, plan.id}));
    // The final anchor equals the text of the store's cursor, so following the changes also moved
    // the index.
    EXPECT_EQ(anchor, store->cursor().description());

    EnumeratorHost teamFolder(std::make_shared<FolderEnumerator>(ItemRef(team.id), store, api, errors, executor));
    auto inTeam = teamFolder.enumerateItems();
    ASSERT_TRUE(inTeam->waitForFinish());
    // Only minutes.txt remains in Team, because plan.md was deleted permanently.
    EXPECT_EQ(identifiers(inTeam->items()), std::vector<fp::ItemIdentifier>{added.id});
    EXPECT_EQ(inTeam->items().front()->filename(), "minutes.txt");
    ASSERT_TRUE(executor.waitIdle(10s));
}

}  // namespace
}  // namespace orvel::test
