/*
 * Unit tests drive HostCommands directly against a scripted in-process extension, a stored anchor
 * file and an output stream, with no service behind them. ScriptedExtension answers item, create,
 * modify and delete at once with a no-such-item error. It keeps each fetch completion so a test
 * can answer it later, and hands out one EndlessChanges enumerator as the working set. The fixture
 * builds each HostCommands from those shared members with a one-minute deadline unless a test
 * passes its own, and the tests then read what was written to out and to the anchor file.
 */
#include "fileprovider/host/host_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fileprovider/host/host_error.h"
#include "tests/support/temp_folder.h"

namespace orvel::host {
namespace {

// Builds the error that every refusing member of ScriptedExtension answers with, so each refusal
// is the same file-provider error.
fp::Error noSuchItem() { return fp::Error::fileProvider(fp::FileProviderCode::noSuchItem); }

// The working set of an extension that always says more changes are coming,
// without moving its anchor on.
class EndlessChanges final : public fp::Enumerator {
public:
    // Counts enumerateChanges calls, so a test can tell whether the host asked again after being
    // told more changes were coming.
    int changeCalls = 0;

    void enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) override {
        observer->finishEnumerating(std::nullopt);
    }
    void enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) override {
        ++changeCalls;
        observer->didDeleteItems({"gone"});
        // Hands back the anchor it was given, unchanged, with more coming set to true; a host that
        // looped while more were coming would never stop.
        observer->finishEnumeratingChanges(anchor, true);
    }
    void currentSyncAnchor(AnchorCompletion completion) override { completion("v1:p=1;s=1"); }
    void invalidate() override {}
};

// An extension whose fetches answer only when the test says so.
class ScriptedExtension final : public fp::ReplicatedExtension {
public:
    // Stays empty until fetchContents runs; the test calls it afterwards to answer a fetch late,
    // after the host stopped waiting.
    FetchCompletion fetchCompletion;
    // Returned from each fetch so the test can check whether the host cancelled it.
    std::shared_ptr<fp::Progress> fetchProgress = fp::Progress::make(100);
    std::shared_ptr<EndlessChanges> workingSet = std::make_shared<EndlessChanges>();

    void invalidate() override {}
    std::shared_ptr<fp::Progress> item(const fp::ItemIdentifier&, ItemCompletion completion) override {
        completion(nullptr, noSuchItem());
        return fp::Progress::make(1);
    }
    std::shared_ptr<fp::Progress> fetchContents(const fp::ItemIdentifier&, const std::optional<fp::ItemVersion>&,
                                                FetchCompletion completion) override {
        fetchCompletion = std::move(completion);
        return fetchProgress;
    }
    std::shared_ptr<fp::Progress> createItem(const fp::Item&, std::uint32_t,
                                             const std::optional<std::filesystem::path>&, std::uint32_t,
                                             ChangeCompletion completion) override {
        completion(nullptr, 0, false, noSuchItem());
        return fp::Progress::make(1);
    }
    std::shared_ptr<fp::Progress> modifyItem(const fp::Item&, const fp::ItemVersion&, std::uint32_t,
                                             const std::optional<std::filesystem::path>&, std::uint32_t,
                                             ChangeCompletion completion) override {
        completion(nullptr, 0, false, noSuchItem());
        return fp::Progress::make(1);
    }
    std::shared_ptr<fp::Progress> deleteItem(const fp::ItemIdentifier&, const fp::ItemVersion&, std::uint32_t,
                                             DeleteCompletion completion) override {
        completion(noSuchItem());
        return fp::Progress::make(1);
    }
    std::shared_ptr<fp::Enumerator> enumerator(const fp::ItemIdentifier&) override { return workingSet; }
};

class HostCommandsTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    ScriptedExtension extension;
    StoredAnchor anchor{folder / "host" / "anchor"};
    CancelTimer timer{std::nullopt};
    std::ostringstream out;

    HostCommands commands(std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                           std::chrono::minutes(1)) {
        return HostCommands(extension, anchor, timer, out, deadline);
    }
};

TEST_F(HostCommandsTest, AFetchWithoutAnAnswerInTimeIsCancelledAndItsLateFileRemoved) {
    // The deadline has passed when the wait begins.
    HostCommands late = commands(std::chrono::steady_clock::now());
    EXPECT_THROW(late.fetch("7", folder.path()), HostError);
    EXPECT_TRUE(extension.fetchProgress->isCancelled());

    const std::filesystem::path downloaded = folder / "downloaded";
    std::ofstream(downloaded) << "contents";
    fp::TemplateItem item;
    item.name = "notes.md";
    // Answers the fetch after the host gave up; the completion must then remove the downloaded
    // file itself and print nothing.
    extension.fetchCompletion(downloaded, std::make_shared<fp::TemplateItem>(item), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(downloaded)) << "nobody took the file, so it must not stay";
    EXPECT_TRUE(out.str().empty());
}

TEST_F(HostCommandsTest, MoreChangesFromAnAnchorThatDoesNotMoveEndTheRound) {
    anchor.save("v1:p=4;s=0");
    commands().changes();
    EXPECT_EQ(extension.workingSet->changeCalls, 1);
    // One deleted line for the single enumerateChanges call, then the unchanged anchor; the round
    // ends after one call even though more was said to be coming.
    EXPECT_EQ(out.str(), "{\"deleted\":\"gone\"}\n{\"anchor\":\"v1:p=4;s=0\"}\n");
    EXPECT_EQ(anchor.load(), "v1:p=4;s=0");
}

}  // namespace
}  // namespace orvel::host
