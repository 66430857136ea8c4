/*
 * Tests FileProviderItem as built three ways: the root, a space folder, and a service DriveItem
 * with an optional eviction flag. The root and space folders have a fixed name, version and
 * parent, and no size or dates. Items made from a DriveItem take their identifier, parent, size,
 * version and dates from it. Their content type is picked from the name's extension, then the MIME
 * type, then plain data. Capabilities depend on the kind of item and on whether eviction is
 * allowed.
 */
#include "fileprovider/file_provider_item.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using fp::ContentType;

DriveItem file(std::string name, std::optional<std::string> mime = std::nullopt) {
    return DriveItem{
        .id = "f1", .space = Space::shared, .kind = ItemKind::file, .name = std::move(name), .mime = std::move(mime)};
}

DriveItem folder(std::string name) {
    return DriveItem{.id = "d1", .space = Space::personal, .kind = ItemKind::folder, .name = std::move(name)};
}

// Resolves a type the same way the tests expect the item to, with plain data as the fallback;
// value() throws if no type comes back.
ContentType byExtension(std::string_view extension) {
    return ContentType::fromFilenameExtension(extension, ContentType::data()).value();
}

TEST(FileProviderItem, RootAndSpaceFolders) {
    const FileProviderItem root(FileProviderItem::Root{});
    EXPECT_EQ(root.itemIdentifier(), fp::rootContainer);
    EXPECT_EQ(root.parentItemIdentifier(), fp::rootContainer);
    EXPECT_EQ(root.filename(), "Orvel Drive");
    // The root's capability set differs from a space folder's, so each is checked on its own.
    EXPECT_EQ(root.capabilities(), 1u);
    EXPECT_EQ(root.contentType(), ContentType::folder());

    const FileProviderItem shared(Space::shared);
    EXPECT_EQ(shared.itemIdentifier(), "space.shared");
    EXPECT_EQ(shared.parentItemIdentifier(), fp::rootContainer);
    EXPECT_EQ(shared.filename(), "Общий диск компании");
    EXPECT_EQ(FileProviderItem(Space::personal).filename(), "Мой диск");
    EXPECT_EQ(shared.capabilities(), 3u);

    // The root and the space folders share these fixed answers: a constant version pair, no size
    // or dates, and an inherited content policy.
    for (const FileProviderItem* item : {&root, &shared}) {
        EXPECT_EQ(item->itemVersion(), (fp::ItemVersion{"fixed", "fixed"}));
        EXPECT_EQ(item->documentSize(), std::nullopt);
        EXPECT_EQ(item->creationDate(), std::nullopt);
        EXPECT_EQ(item->contentModificationDate(), std::nullopt);
        EXPECT_EQ(item->contentPolicy(), fp::ContentPolicy::inherited);
    }
}

TEST(FileProviderItem, ContentTypeOfServiceItems) {
    struct Case {
        const char* name;
        DriveItem item;
        ContentType type;
    };
    // The cases cover these rules. The extension wins over the MIME type, and the MIME type counts
    // only when there is no extension. A leading dot does not make an extension. A folder takes
    // its extension's type only in the package case; "photos.jpg" stays a folder.
    const Case cases[] = {
        {"extension beats the MIME type", file("notes.txt", "application/pdf"), byExtension("txt")},
        {"MIME type without an extension", file("scan", "application/pdf"), byExtension("pdf")},
        {"nothing known gives data", file("scan"), ContentType::data()},
        {"unknown extension gives its dynamic type", file("model.xyz", "application/pdf"),
         ContentType::fromFilenameExtension("xyz", ContentType::data()).value()},
        {"a dot file has no extension", file(".profile", "text/plain"), byExtension("txt")},
        {"package folder", folder("Report.docpkg"), byExtension("docpkg")},
        {"folder with a data extension", folder("photos.jpg"), ContentType::folder()},
        {"plain folder", folder("Documents"), ContentType::folder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileProviderItem(c.item).contentType(), c.type);
    }
}

TEST(FileProviderItem, ServiceItemProperties) {
    DriveItem inRoot = file("a.pdf");
    // A size of zero is still reported as zero, not as missing.
    inRoot.size = 0;
    inRoot.version = 42;
    inRoot.createdAt = std::nullopt;
    // Dates are milliseconds since 1970, so 1'700'000'000'123 ms becomes 1'700'000'000.123 s
    // below, and 1500 ms becomes 1.5 s.
    inRoot.updatedAt = 1'700'000'000'123;
    const FileProviderItem item(inRoot);
    EXPECT_EQ(item.itemIdentifier(), "f1");
    EXPECT_EQ(item.parentItemIdentifier(), "space.shared");
    EXPECT_EQ(item.filename(), "a.pdf");
    EXPECT_EQ(item.documentSize(), 0);
    EXPECT_EQ(item.itemVersion(), (fp::ItemVersion{"42", "42"}));
    EXPECT_EQ(item.creationDate(), std::nullopt);
    EXPECT_DOUBLE_EQ(secondsSince1970(item.contentModificationDate().value()), 1'700'000'000.123);
    // A file downloads lazily and is evicted on a remote update, while a folder inherits its
    // policy.
    EXPECT_EQ(item.contentPolicy(), fp::ContentPolicy::downloadLazilyAndEvictOnRemoteUpdate);

    DriveItem nested = folder("Docs");
    nested.parentId = "p9";
    // A folder's size is dropped: documentSize is nullopt below even though 4096 was set.
    nested.size = 4096;
    nested.createdAt = 1500;
    const FileProviderItem folderItem(nested);
    EXPECT_EQ(folderItem.parentItemIdentifier(), "p9");
    EXPECT_EQ(folderItem.documentSize(), std::nullopt);
    EXPECT_DOUBLE_EQ(secondsSince1970(folderItem.creationDate().value()), 1.5);
    EXPECT_EQ(folderItem.contentPolicy(), fp::ContentPolicy::inherited);
}

TEST(FileProviderItem, CapabilitiesWithAndWithoutEviction) {
    // Only files react to the eviction flag, and folders give the same set either way.
    EXPECT_EQ(FileProviderItem(file("a"), true).capabilities(), 111u);
    EXPECT_EQ(FileProviderItem(file("a"), false).capabilities(), 47u);
    EXPECT_EQ(FileProviderItem(folder("d"), true).capabilities(), 47u);
    EXPECT_EQ(FileProviderItem(folder("d"), false).capabilities(), 47u);
    // Trashing is never offered, even when eviction is allowed.
    EXPECT_EQ(FileProviderItem(file("a"), true).capabilities() & fp::Capability::trashing, 0u);
}

}  // namespace
}  // namespace orvel
