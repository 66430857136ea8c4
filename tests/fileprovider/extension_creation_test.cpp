/*
 * Checks how the extension creates folders and files on the service. It covers items refused
 * before any request, items created in their space and put in the index at once, and parents that
 * only one catch-up can find. It also covers the size limit, files without contents, adopting an
 * existing item under mayAlreadyExist, and cancellation during a transfer. Most tests seed the
 * service's drive and call store->catchUpAll so the index knows the seeded items. They then call
 * create and check the answer, the requests the service saw, the drive's items, the shared status
 * problem and leftover temporary files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/model/service_records.h"
#include "tests/fileprovider/change_fixture.h"
#include "tests/support/fake_service/drive_routes.h"

// Creating folders and files on the service through the extension.
namespace orvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using ExtensionCreationTest = ExtensionChangeTest;

// Every case here must end with no item and its own error, and no case may reach the service. The
// problem is reset before each case, so a problem recorded by one case can't satisfy the next.
// Only the name that cleans to nothing records a problem (other). The refused special names, the
// symbolic link and the item placed beside the spaces in the root record none.
TEST_F(ExtensionCreationTest, RefusedItemsFailBeforeAnyRequest) {
    struct Case {
        const char* what;
        fp::TemplateItem item;
        fp::Error error;
        std::optional<Problem> problem;
    };
    // Built as an ordinary file template with an ordinary name, then turned into a symbolic link,
    // so only its type can cause the refusal.
    fp::TemplateItem link = fileTemplate("space.personal", "link");
    link.type = fp::ContentType::symbolicLink();
    const fp::Error unsupported = fp::Error::cocoa(fp::CocoaCode::featureUnsupported);
    // Creating straight in the root is refused with a write-permission error, not as unsupported:
    // only the space folders may hold items there.
    const Case cases[] = {
        {".DS_Store", fileTemplate("space.personal", ".DS_Store"), unsupported, std::nullopt},
        {"AppleDouble", fileTemplate("space.personal", "._x"), unsupported, std::nullopt},
        {".localized", folderTemplate("space.shared", ".localized"), unsupported, std::nullopt},
        {"Icon CR", fileTemplate("space.personal", "Icon\r"), unsupported, std::nullopt},
        {"symbolic link", link, unsupported, std::nullopt},
        {"in the root", folderTemplate(std::string(fp::rootContainer), "Beside the spaces"),
         fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission), std::nullopt},
        {"name that cleans to nothing", fileTemplate("space.personal", " / "),
         fp::Error::cocoa(fp::CocoaCode::fileWriteInvalidFileName), Problem::other},
    };
    // One contents file is shared by every case, since none of them may upload it.
    const std::filesystem::path contents = localFile("bytes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.setProblem(std::nullopt);
        const Answer answer = create(c.item, contents);
        EXPECT_FALSE(answer.item);
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(status.problem(), c.problem);
    }
    // Checked once after the loop: across all seven cases the service received nothing and its
    // drive is still empty.
    EXPECT_THAT(requestLines(), IsEmpty());
    EXPECT_TRUE(service.drive().items().empty());
}

// A created item comes back complete, with no pending fields and no fetch asked, and the index
// holds the service's version before any change pass reports it.
TEST_F(ExtensionCreationTest, ItemsAreCreatedInTheirSpaceAndIndexedAtOnce) {
    const auto docs = service.drive().addFolder(fake::sharedSpace, "Docs");
    // Docs must already be in the index; otherwise its lookup would cost a catch-up, which is
    // tested on its own below.
    store->catchUpAll();
    struct Case {
        fp::TemplateItem item;
        std::optional<std::string> contents;
        std::string space;
        std::optional<std::string> parentId;
    };
    // "Icon" without the carriage return and "a._b" are accepted, unlike "Icon\r" and "._x" above.
    // A space folder as parent gives a service parentId of nullopt (top of that space); a folder
    // as parent gives its id, and the item lands in that folder's space.
    const Case cases[] = {
        {folderTemplate("space.personal", "Projects"), std::nullopt, fake::personalSpace, std::nullopt},
        {fileTemplate("space.personal", "Icon"), "icon bytes", fake::personalSpace, std::nullopt},
        {fileTemplate(docs.id, "a._b"), "ab", fake::sharedSpace, docs.id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.name);
        // No contents means a folder, which is why the check below compares isFolder with
        // !c.contents.
        const Answer answer = create(c.item, c.contents ? std::optional(localFile(*c.contents)) : std::nullopt);
        ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
        EXPECT_EQ(answer.pendingFields, 0u);
        EXPECT_FALSE(answer.shouldFetchContent);
        const auto created = service.drive().item(answer.item->itemIdentifier());
        ASSERT_TRUE(created);
        EXPECT_EQ(created->name, c.item.name);
        EXPECT_EQ(created->space, c.space);
        EXPECT_EQ(created->parentId, c.parentId);
        EXPECT_EQ(created->isFolder(), !c.contents);
        if (c.contents) {
            EXPECT_EQ(service.drive().contents(created->id), *c.contents);
        }
        // In the index before any change pass reported it.
        EXPECT_EQ(indexed(created->id).version, created->version);
    }
}

// A parent the index has never seen is looked for with one catch-up, which costs two sync
// requests, one per space. A parent that is still missing afterwards, is a file, or is the trash
// container ends in noSuchItem.
TEST_F(ExtensionCreationTest, AParentUnknownToTheIndexIsLookedForInOneCatchUp) {
    const auto late = service.drive().addFolder(fake::personalSpace, "Made elsewhere");
    const auto file = service.drive().addFile(fake::personalSpace, "not a folder.txt", "x");

    const Answer found = create(folderTemplate(late.id, "Inside"), std::nullopt);
    ASSERT_TRUE(found.item);
    EXPECT_EQ(found.item->parentItemIdentifier(), late.id);
    EXPECT_EQ(service.requestCount("/api/drive/sync"), 2u) << "one catch-up of both spaces";

    // sentLines stays empty while two sync requests are counted, so the catch-up's sync requests
    // are not among the sent lines; nothing else was sent for these parents.
    for (const std::string& parent : {std::string("unknown"), file.id, std::string(fp::trashContainer)}) {
        SCOPED_TRACE(parent);
        // Cleared for each parent so the count of two is that parent's own catch-up.
        service.requests().clear();
        const Answer missing = create(fileTemplate(parent, "lost.txt"), localFile("lost"));
        EXPECT_EQ(missing.error, fp::Error::fileProvider(fp::FileProviderCode::noSuchItem));
        EXPECT_EQ(service.requestCount("/api/drive/sync"), 2u);
        EXPECT_THAT(sentLines(), IsEmpty());
    }
}

// A file of exactly maxFileSize is announced with that size: the body must carry 5368709120, the
// value maxFileSize is expected to have. A file one byte larger is refused locally.
TEST_F(ExtensionCreationTest, TheLargestFileIsAnnouncedAndOneByteMoreIsRefused) {
    // The announcement is refused by the service, so no 5 GiB travel.
    service.failures().failNext(1, 507, R"({"error":"insufficient_storage"})", "/api/drive/uploads");
    const Answer largest = create(fileTemplate("space.personal", "largest.bin"), sparseLocalFile(maxFileSize));
    EXPECT_TRUE(largest.error);
    const auto requests = service.requests().all();
    // Exactly one request: after the refused announcement nothing else is tried.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/drive/uploads");
    EXPECT_THAT(requests[0].body, HasSubstr("\"size\":5368709120"));

    service.requests().clear();
    const Answer tooLarge = create(fileTemplate("space.personal", "too large.bin"), sparseLocalFile(maxFileSize + 1));
    ASSERT_TRUE(tooLarge.error);
    EXPECT_EQ(tooLarge.error->code(), fp::FileProviderCode::cannotSynchronize);
    // Going over the limit is recorded as tooLarge in the shared status, and no request is made.
    EXPECT_EQ(status.problem(), Problem::tooLarge);
    EXPECT_THAT(requestLines(), IsEmpty());
}

// A file template without contents is still uploaded, announced with size 0. It yields a zero-size
// item and leaves nothing in the temporary folder.
TEST_F(ExtensionCreationTest, AFileWithoutContentsIsUploadedEmptyAndLeavesNoFile) {
    const Answer answer = create(fileTemplate("space.personal", "empty.txt"), std::nullopt);
    ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
    EXPECT_EQ(answer.item->documentSize(), 0);
    EXPECT_EQ(service.drive().contents(answer.item->itemIdentifier()), "");
    const auto requests = service.requests().all();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/api/drive/uploads");
    EXPECT_THAT(requests[0].body, HasSubstr("\"size\":0"));
    EXPECT_EQ(temporaryEntries(), 0u);
    EXPECT_TRUE(answer.progress->isFinished());
}

// Under mayAlreadyExist an item with the same name is adopted only if it is the same kind and
// holds the same bytes. Equal size triggers a download to compare bytes; a different size or a
// folder-versus-file clash skips straight to making a new item. In every case not adopted, a new
// item is made and the existing report keeps its bytes.
TEST_F(ExtensionCreationTest, MayAlreadyExistAdoptsOnlyTheSameItem) {
    const auto docs = service.drive().addFolder(fake::personalSpace, "Docs");
    const auto report = service.drive().addFile(fake::personalSpace, "report.txt", "twelve bytes");
    store->catchUpAll();
    struct Case {
        const char* what;
        fp::TemplateItem item;
        std::optional<std::string> contents;
        std::optional<std::string> adopted;
        bool downloaded;
    };
    const Case cases[] = {
        {"same folder", folderTemplate("space.personal", "Docs"), std::nullopt, docs.id, false},
        {"same file", fileTemplate("space.personal", "report.txt"), "twelve bytes", report.id, true},
        {"same size, other bytes", fileTemplate("space.personal", "report.txt"), "twelve BYTES", std::nullopt, true},
        {"other size", fileTemplate("space.personal", "report.txt"), "thirteen bytes", std::nullopt, false},
        {"a folder where a file is", folderTemplate("space.personal", "report.txt"), std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.requests().clear();
        const Answer answer = create(c.item, c.contents ? std::optional(localFile(*c.contents)) : std::nullopt,
                                     fp::CreateOption::mayAlreadyExist);
        ASSERT_TRUE(answer.item) << (answer.error ? answer.error->what() : "");
        const std::vector<std::string> sent = sentLines();
        // A download is recognised by its storage path, so it counts only the comparison download.
        const bool downloaded = std::any_of(sent.begin(), sent.end(), [](const std::string& line) {
            return line.starts_with("GET /storage/download/");
        });
        EXPECT_EQ(downloaded, c.downloaded);
        if (c.adopted) {
            EXPECT_EQ(answer.item->itemIdentifier(), *c.adopted);
            // When adopted, the only traffic is the comparison: two sent lines if bytes were
            // compared, none for the folder.
            EXPECT_EQ(sent.size(), c.downloaded ? 2u : 0u) << "nothing but the comparison";
        } else {
            EXPECT_NE(answer.item->itemIdentifier(), docs.id);
            EXPECT_NE(answer.item->itemIdentifier(), report.id);
            EXPECT_EQ(service.drive().contents(report.id), "twelve bytes");
            if (c.contents) {
                EXPECT_EQ(service.drive().contents(answer.item->itemIdentifier()), *c.contents);
            }
        }
        // Even a comparison download must not stay in the temporary folder.
        EXPECT_EQ(temporaryEntries(), 0u) << "the compared download is gone";
    }
}

// The transfer's request is held on the service, the progress is cancelled while it waits, and the
// answer must come before the request is released. The answer is userCancelled, records no
// problem, leaves no temporary file and adds no drive item.
TEST_F(ExtensionCreationTest, CancellingDuringATransferEndsAsUserCancelledAndLeavesNoFile) {
    service.drive().addFile(fake::personalSpace, "same.txt", "1234");
    store->catchUpAll();
    struct Case {
        const char* what;
        const char* heldPath;
        fp::TemplateItem item;
        std::optional<std::string> contents;
        std::uint32_t options;
    };
    const Case cases[] = {
        {"upload of an empty file", fake::signedUploadPath, fileTemplate("space.personal", "new.txt"), std::nullopt, 0},
        {"download to compare", fake::signedDownloadPath, fileTemplate("space.personal", "same.txt"), "1234",
         fp::CreateOption::mayAlreadyExist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.setProblem(std::nullopt);
        const std::size_t itemsBefore = service.drive().items().size();
        // The empty upload is held at the signed upload path; the comparison is held at the signed
        // download path.
        const auto held = service.failures().holdNext(c.heldPath);
        ChangeAnswer answer;
        const std::optional<std::filesystem::path> contents =
            c.contents ? std::optional(localFile(*c.contents)) : std::nullopt;
        // Called directly instead of through create, because the test needs the progress to cancel
        // it before the answer arrives.
        auto progress = answer.call(
            [&](auto completion) { return extension->createItem(c.item, 0, contents, c.options, completion); });
        ASSERT_TRUE(held->waitUntilHeld(answerTimeout));
        progress->cancel();
        // Waited for before the release, so the cancellation must be answered without waiting for
        // the held transfer.
        ASSERT_TRUE(answer.waitForAnswer(answerTimeout));
        held->release();
        // Waiting for idle after the release lets the released transfer finish. Only then can the
        // temporary folder and the item count be checked.
        ASSERT_TRUE(extension->waitIdle(answerTimeout));

        const auto answered = answer.answer().value();
        const auto& [item, fields, fetch, error] = answered;
        EXPECT_FALSE(item);
        EXPECT_EQ(error, fp::Error::cocoa(fp::CocoaCode::userCancelled));
        EXPECT_EQ(status.problem(), std::nullopt) << "a cancellation is not offline";
        EXPECT_EQ(temporaryEntries(), 0u);
        EXPECT_EQ(service.drive().items().size(), itemsBefore) << "nothing was finished";
    }
}

}  // namespace
}  // namespace orvel::test
