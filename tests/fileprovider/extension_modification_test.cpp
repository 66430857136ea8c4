/*
 * Checks how the extension sends local changes to service items: new contents, moves and renames,
 * through modify (template, base version, changed-field mask, optional contents). Contents based
 * on the current version replace the service file. Contents based on any other version become a
 * conflict copy beside the service item, and the service item is returned unchanged. Some changes
 * send nothing and return the indexed item as it was. When several fields change, contents go
 * first, then the parent, then the name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/model/service_records.h"
#include "core/naming/naming.h"
#include "core/naming/version_data.h"
#include "fileprovider/file_provider_item.h"
#include "tests/fileprovider/change_fixture.h"

// Sending local edits, moves and renames of service items through the extension.
namespace orvel::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Short names for the changed-field bits, OR'ed together into the mask passed to modify.
constexpr std::uint32_t contentsField = fp::ChangedField::contents;
constexpr std::uint32_t parentField = fp::ChangedField::parentItemIdentifier;
constexpr std::uint32_t nameField = fp::ChangedField::filename;

// baseOf gives the version in the encoded form the system would hold; named finds the service's
// live items with a given name.
class ExtensionModificationTest : public ExtensionChangeTest {
protected:
    // The version the system holds for the indexed item.
    std::string baseOf(const std::string& id) { return VersionData::encode(indexed(id).version); }

    // The live service items named `name`.
    std::vector<fake::FakeItem> named(const std::string& name) {
        std::vector<fake::FakeItem> found;
        for (fake::FakeItem& item : service.drive().items()) {
            // Trashed items are skipped, so a copy deleted by an earlier case can't be counted.
            if (item.name == name && !item.isTrashed()) found.push_back(std::move(item));
        }
        return found;
    }
};

// With the indexed version as base, the contents replace the service file under a higher version.
// The answer and the index both carry that version. The sent lines are a POST, the PUT of the
// bytes to storage, and a second POST.
TEST_F(ExtensionModificationTest, ContentsOnTheCurrentVersionReplaceTheServiceFile) {
    const auto file = service.drive().addFile(fake::personalSpace, "notes.txt", "old");
    store->catchUpAll();
    service.requests().clear();

    const Answer answer =
        modify(itemTemplate(indexed(file.id)), baseOf(file.id), contentsField, localFile("new contents"));

    ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
    EXPECT_FALSE(answer.shouldFetchContent);
    EXPECT_EQ(answer.pendingFields, 0u);
    EXPECT_EQ(service.drive().contents(file.id), "new contents");
    const std::int64_t newVersion = service.drive().item(file.id)->version;
    EXPECT_GT(newVersion, file.version);
    EXPECT_EQ(answer.item->itemVersion().contentVersion, VersionData::encode(newVersion));
    EXPECT_EQ(indexed(file.id).version, newVersion);
    EXPECT_THAT(sentLines(), ElementsAre(StartsWith("POST /api/drive/items/"), StartsWith("PUT /storage/upload/"),
                                         StartsWith("POST /api/drive/items/")));
    EXPECT_TRUE(answer.progress->isFinished());
}

// Each case sends local contents against a base that is not the service's current version. The
// service item keeps its bytes, version, name and parent, and no move is applied. The local bytes
// go into one copy named by Naming::conflictName in the service item's folder. The answer asks the
// system to fetch the service's contents, and the working set is signalled once.
TEST_F(ExtensionModificationTest, ContentsOnAnotherVersionBecomeAConflictCopy) {
    const auto docs = service.drive().addFolder(fake::personalSpace, "Docs");
    const auto file = service.drive().addFile(fake::personalSpace, "Report.docx", "service version", docs.id);
    store->catchUpAll();
    const std::string base = baseOf(file.id);
    // Edited elsewhere since the system took its copy: the change feed tells.
    const auto edited = service.drive().replaceContent(file.id, "edited elsewhere");
    // The copy's name is built from the service's name, the label "conflict", the computer name,
    // the clock floored to seconds and UTC, the same values services() gives the extension.
    const std::string copyName = Naming::conflictName("Report.docx", "conflict", "Test Computer",
                                                      std::chrono::floor<std::chrono::seconds>(now), "UTC");
    ASSERT_EQ(copyName, "Report (conflict, Test Computer, 2024-03-05 14-07).docx");

    struct Case {
        const char* what;
        std::string base;
        std::uint32_t fields;
        std::string parent;
    };
    // A base with an extra leading character can't be read as a version, and counts as another
    // version here, unlike in deletion.
    const Case cases[] = {
        {"older version", base, contentsField, docs.id},
        {"not a version", "v" + base, contentsField, docs.id},
        // Neither the root nor the trash takes a new file: the copy goes beside the item.
        {"also moved to the root", base, contentsField | parentField | nameField, std::string(fp::rootContainer)},
        {"also moved to the trash", base, contentsField | parentField, std::string(fp::trashContainer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t signals = workingSetSignals();
        fp::TemplateItem item = itemTemplate(indexed(file.id));
        // The local name may differ; the copy is named after the service's.
        item.name = "Report local.docx";
        item.parentIdentifier = c.parent;

        const Answer answer = modify(item, c.base, c.fields, localFile(std::string("mine: ") + c.what));

        ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
        EXPECT_TRUE(answer.shouldFetchContent);
        EXPECT_EQ(answer.item->itemVersion().contentVersion, VersionData::encode(edited.version))
            << "the service's item, unchanged";
        EXPECT_EQ(service.drive().item(file.id)->version, edited.version);
        EXPECT_EQ(answer.item->filename(), "Report.docx");
        EXPECT_EQ(answer.item->parentItemIdentifier(), docs.id);
        EXPECT_EQ(service.drive().contents(file.id), "edited elsewhere");
        EXPECT_EQ(service.drive().item(file.id)->parentId, docs.id) << "no move after a conflict";

        std::vector<fake::FakeItem> copies = named(copyName);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].parentId, docs.id);
        EXPECT_EQ(service.drive().contents(copies[0].id), std::string("mine: ") + c.what);
        EXPECT_EQ(indexed(copies[0].id).name, copyName);
        EXPECT_EQ(workingSetSignals(), signals + 1);
        // The next case makes its own copy under the same name.
        service.drive().deletePermanently(copies[0].id);
        store->catchUpAll();
    }
}

// With an empty computer name, the conflict copy is named as made on a "Mac".
TEST_F(ExtensionModificationTest, AConflictCopyOnAComputerWithoutANameIsMadeOnAMac) {
    // The fixture's extension is replaced below, so it must have no operation still running.
    ASSERT_TRUE(extension->waitIdle(answerTimeout));
    ExtensionServices nameless = services();
    nameless.computerName.clear();
    extension = std::make_shared<FileProviderExtension>(nameless);
    const auto file = service.drive().addFile(fake::personalSpace, "Report.docx", "service version");
    store->catchUpAll();
    const std::string base = baseOf(file.id);
    service.drive().replaceContent(file.id, "edited elsewhere");
    const std::string copyName =
        Naming::conflictName("Report.docx", "conflict", "Mac", std::chrono::floor<std::chrono::seconds>(now), "UTC");
    ASSERT_EQ(copyName, "Report (conflict, Mac, 2024-03-05 14-07).docx");

    const Answer answer = modify(itemTemplate(indexed(file.id)), base, contentsField, localFile("mine"));

    ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
    EXPECT_TRUE(answer.shouldFetchContent);
    const std::vector<fake::FakeItem> copies = named(copyName);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(service.drive().contents(copies[0].id), "mine");
}

// Contents of exactly maxFileSize are announced with that size in a single POST ending in
// /content. The service refuses it (507), which maps to insufficientQuota with the "problem.quota"
// key. One byte more is refused before any request as tooLarge, and the old contents stay.
TEST_F(ExtensionModificationTest, TheLargestContentsAreAnnouncedAndOneByteMoreIsRefused) {
    const auto file = service.drive().addFile(fake::personalSpace, "film.mov", "old");
    store->catchUpAll();
    service.requests().clear();
    // The announcement is refused by the service, so no 5 GiB travel.
    service.failures().failNext(1, 507, R"({"error":"insufficient_storage"})", "/api/drive/items/");

    const Answer largest =
        modify(itemTemplate(indexed(file.id)), baseOf(file.id), contentsField, sparseLocalFile(maxFileSize));

    EXPECT_EQ(largest.error, fp::Error::fileProvider(fp::FileProviderCode::insufficientQuota, "problem.quota"));
    EXPECT_THAT(sentLines(), ElementsAre(AllOf(StartsWith("POST /api/drive/items/"), EndsWith("/content"))));
    EXPECT_THAT(service.requests().all().back().body, HasSubstr("\"size\":5368709120"));

    service.requests().clear();
    const Answer tooLarge =
        modify(itemTemplate(indexed(file.id)), baseOf(file.id), contentsField, sparseLocalFile(maxFileSize + 1));

    EXPECT_EQ(tooLarge.error, fp::Error::fileProvider(fp::FileProviderCode::cannotSynchronize, "problem.tooLarge"));
    EXPECT_EQ(status.problem(), Problem::tooLarge);
    EXPECT_THAT(sentLines(), IsEmpty());
    EXPECT_EQ(service.drive().contents(file.id), "old");
}

// Each case returns the indexed item unchanged and sends nothing. This covers a move to the root
// or the trash, a move to the same parent, a rename differing only by surrounding whitespace or to
// ".", and a contents change with no file or on a folder. Moves into the other space are also
// refused silently, but record crossSpace in the status.
TEST_F(ExtensionModificationTest, ChangesThatSendNothing) {
    const auto docs = service.drive().addFolder(fake::personalSpace, "Docs");
    const auto other = service.drive().addFolder(fake::sharedSpace, "Elsewhere");
    const auto file = service.drive().addFile(fake::personalSpace, "a.txt", "a", docs.id);
    const auto folderItem = service.drive().addFolder(fake::personalSpace, "Folder", docs.id);
    store->catchUpAll();

    struct Case {
        const char* what;
        std::string id;
        std::uint32_t fields;
        std::string parent;
        std::string name;
        bool withContents;
        std::optional<Problem> problem;
    };
    const Case cases[] = {
        {"move to the root", file.id, parentField, std::string(fp::rootContainer), "a.txt", false, std::nullopt},
        {"move to the trash", file.id, parentField, std::string(fp::trashContainer), "a.txt", false, std::nullopt},
        {"move to the same parent", file.id, parentField, docs.id, "a.txt", false, std::nullopt},
        {"move and rename into the other space", file.id, parentField | nameField, other.id, "b.txt", false,
         Problem::crossSpace},
        {"move into the other space's root", file.id, parentField, "space.shared", "a.txt", false, Problem::crossSpace},
        {"rename to the same server name", file.id, nameField, docs.id, "  a.txt\n", false, std::nullopt},
        {"rename to a dot", file.id, nameField, docs.id, ".", false, std::nullopt},
        {"contents without a file", file.id, contentsField, docs.id, "a.txt", false, std::nullopt},
        {"contents of a folder", folderItem.id, contentsField, docs.id, "Folder", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Status and requests are reset so each case's problem and its empty request list are its
        // own.
        status.setProblem(std::nullopt);
        service.requests().clear();
        const DriveItem before = indexed(c.id);
        fp::TemplateItem item = itemTemplate(before);
        item.parentIdentifier = c.parent;
        item.name = c.name;

        const Answer answer =
            modify(item, baseOf(c.id), c.fields, c.withContents ? std::optional(localFile("x")) : std::nullopt);

        ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
        EXPECT_FALSE(answer.shouldFetchContent);
        EXPECT_EQ(answer.item->parentItemIdentifier(), docs.id);
        EXPECT_EQ(answer.item->filename(), before.name);
        // Compared with an item built from the indexed record, so the version must be exactly the
        // one held before the change.
        EXPECT_EQ(answer.item->itemVersion(), FileProviderItem(before, true).itemVersion());
        EXPECT_THAT(sentLines(), IsEmpty());
        EXPECT_EQ(status.problem(), c.problem);
    }
}

// With contents, parent and name all changed, the contents go first (POST, PUT, POST), then one
// PATCH for the parent, then one PATCH for the name. The answer and the index carry the version
// left by that last rename.
TEST_F(ExtensionModificationTest, ContentsParentAndNameAreSentInThatOrder) {
    const auto file = service.drive().addFile(fake::personalSpace, "draft.txt", "v1");
    const auto target = service.drive().addFolder(fake::personalSpace, "Final");
    store->catchUpAll();
    service.requests().clear();
    fp::TemplateItem item = itemTemplate(indexed(file.id));
    item.parentIdentifier = target.id;
    item.name = "final.txt";

    const Answer answer =
        modify(item, baseOf(file.id), contentsField | parentField | nameField, localFile("v2 contents"));

    ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
    EXPECT_THAT(sentLines(), ElementsAre(StartsWith("POST /api/drive/items/"), StartsWith("PUT /storage/upload/"),
                                         StartsWith("POST /api/drive/items/"), StartsWith("PATCH /api/drive/items/"),
                                         StartsWith("PATCH /api/drive/items/")));
    const auto requests = service.requests().all();
    std::vector<std::string> patches;
    // PATCH bodies are collected in the order sent, so the first must be the move and the second
    // the rename.
    for (const auto& request : requests) {
        if (request.method == "PATCH") patches.push_back(request.body);
    }
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_THAT(patches[0], ::testing::HasSubstr("parentId"));
    EXPECT_THAT(patches[1], ::testing::HasSubstr("\"name\":\"final.txt\""));

    const auto after = service.drive().item(file.id).value();
    EXPECT_EQ(after.name, "final.txt");
    EXPECT_EQ(after.parentId, target.id);
    EXPECT_EQ(service.drive().contents(file.id), "v2 contents");
    EXPECT_EQ(answer.item->itemVersion().contentVersion, VersionData::encode(after.version)) << "the rename's answer";
    EXPECT_EQ(answer.item->filename(), "final.txt");
    EXPECT_EQ(indexed(file.id).version, after.version);
    EXPECT_FALSE(answer.shouldFetchContent);
}

}  // namespace
}  // namespace orvel::test
