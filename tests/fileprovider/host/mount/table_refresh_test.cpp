#include "fileprovider/host/mount/table_refresh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace orvel::host {
namespace {

std::shared_ptr<const fp::Item> item(const std::string& identifier, const std::string& parent, bool isFolder) {
    auto made = std::make_shared<fp::TemplateItem>();
    made->identifier = identifier;
    made->parentIdentifier = parent;
    made->name = identifier;
    if (isFolder) made->type = fp::ContentType::directory();
    made->version = {"c1", "m1"};
    return made;
}

std::vector<Change> updates(const std::vector<std::shared_ptr<const fp::Item>>& items) {
    std::vector<Change> changes;
    for (const auto& updated : items) changes.push_back(Change{.updated = updated});
    return changes;
}

// A drive with a space holding a folder with a file, and a file of its own;
// both files have cached contents.
class TableRefresh : public ::testing::Test {
protected:
    test::TempFolder folder;
    ContentCache cache{folder.path() / "cache"};
    MountedDrive drive{ReplicaTable(), cache, [](const fp::ItemIdentifier&) -> ExtensionClient::Contents {
                           throw std::logic_error("nothing is opened here");
                       }};
    const std::shared_ptr<const fp::Item> space = item("space", std::string(fp::rootContainer), true);
    const std::shared_ptr<const fp::Item> docs = item("docs", "space", true);
    const std::shared_ptr<const fp::Item> inDocs = item("inDocs", "docs", false);
    const std::shared_ptr<const fp::Item> loose = item("loose", "space", false);

    void SetUp() override {
        refresh(updates({space, docs, inDocs, loose}), true);
        for (const std::string identifier : {"inDocs", "loose"}) {
            std::ofstream(folder.path() / "download") << identifier;
            cache.store(identifier, "c1", folder.path() / "download");
        }
    }

    [[nodiscard]] bool shows(std::string_view path) const { return drive.identifierAt(path).has_value(); }

    void refresh(const std::vector<Change>& changes, bool whole) {
        ServiceRead read(drive);
        applyWorkingSetChanges(read, changes, whole);
    }
};

TEST_F(TableRefresh, AWholeWorkingSetDropsWhatItLeavesOutWithTheirContents) {
    ASSERT_TRUE(shows("/space/docs/inDocs"));
    refresh(updates({space, loose}), true);
    EXPECT_FALSE(shows("/space/docs"));
    EXPECT_FALSE(shows("/space/docs/inDocs"));
    EXPECT_TRUE(shows("/space/loose"));
    EXPECT_EQ(cache.identifiers(), std::vector<std::string>{"loose"});

    // Changes from an anchor only drop what they name.
    refresh({Change{.deleted = fp::ItemIdentifier("loose")}}, false);
    EXPECT_FALSE(shows("/space/loose"));
    EXPECT_TRUE(shows("/space"));
    EXPECT_TRUE(cache.identifiers().empty());
}

TEST_F(TableRefresh, AFolderListingDropsOnlyThatFoldersChildrenItLeavesOut) {
    ServiceRead read(drive);
    applyFolderListing(read, fp::ItemIdentifier("space"), {docs});
    EXPECT_FALSE(shows("/space/loose"));
    EXPECT_TRUE(shows("/space/docs/inDocs"));
    EXPECT_EQ(cache.identifiers(), std::vector<std::string>{"inDocs"});
}

}  // namespace
}  // namespace orvel::host
