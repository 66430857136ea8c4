/*
 * Checks ItemRef, which names either the root folder of a space or an item by id. It parses from
 * and prints back to the same identifier string, and finds an item's parent.
 */
#include "core/naming/item_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/drive_item.h"

namespace orvel {
namespace {

TEST(ItemRef, ParsesIdentifiers) {
    struct Case {
        std::string identifier;
        ItemRef ref;
    };
    // Only the exact texts space.personal and space.shared name space folders. Near misses, extra
    // suffixes, leading spaces and the empty string are item ids, and in each case identifier()
    // gives back the input.
    const std::vector<Case> cases = {
        {"space.personal", ItemRef::space(Space::personal)},
        {"space.shared", ItemRef::space(Space::shared)},
        {"space.", ItemRef::item("space.")},
        {"space.Personal", ItemRef::item("space.Personal")},
        {"space.personal2", ItemRef::item("space.personal2")},
        {"space.shared.x", ItemRef::item("space.shared.x")},
        {" space.shared", ItemRef::item(" space.shared")},
        {"personal", ItemRef::item("personal")},
        {"abc", ItemRef::item("abc")},
        {"", ItemRef::item("")},
    };
    for (const auto& c : cases) {
        const ItemRef parsed(c.identifier);
        EXPECT_EQ(parsed, c.ref) << c.identifier;
        EXPECT_EQ(parsed.identifier(), c.identifier);
    }
}

TEST(ItemRef, ExposesItsCase) {
    const ItemRef folder = ItemRef::space(Space::shared);
    EXPECT_EQ(folder.spaceFolder(), Space::shared);
    // itemID returns a pointer: null for a space folder, and pointing to the id for an item.
    EXPECT_EQ(folder.itemID(), nullptr);
    EXPECT_EQ(folder.identifier(), "space.shared");

    const ItemRef item = ItemRef::item("abc");
    EXPECT_EQ(item.spaceFolder(), std::nullopt);
    ASSERT_NE(item.itemID(), nullptr);
    EXPECT_EQ(*item.itemID(), "abc");
    EXPECT_EQ(item.identifier(), "abc");
    EXPECT_NE(item, ItemRef::item("abd"));
    EXPECT_NE(ItemRef::space(Space::personal), ItemRef::space(Space::shared));
}

TEST(ItemRef, ParentIsTheParentFolderOrTheSpaceFolder) {
    DriveItem item;
    item.id = "f";
    item.space = Space::shared;
    item.parentId = "folder-1";
    // With parentId set, the parent is that folder; without it, the parent is the root of the
    // item's own space.
    EXPECT_EQ(ItemRef::parent(item), ItemRef::item("folder-1"));

    item.parentId.reset();
    EXPECT_EQ(ItemRef::parent(item), ItemRef::space(Space::shared));
    item.space = Space::personal;
    EXPECT_EQ(ItemRef::parent(item), ItemRef::space(Space::personal));
}

TEST(ItemRef, SpaceFoldersHaveFixedNames) {
    EXPECT_EQ(ItemRef::folderName(Space::personal), "Мой диск");
    EXPECT_EQ(ItemRef::folderName(Space::shared), "Общий диск компании");
}

}  // namespace
}  // namespace orvel
