/*
 * Gives tests of the extension's create and modify calls the pieces they need: templates shaped as
 * the system passes them, local content files, one call run to its end, and views of what the call
 * left behind. Both create and modify go through answered, which waits for the completion and then
 * for the extension to go idle before unpacking the completion's arguments into an Answer. A test
 * can therefore read the sent requests, the temporary folder, the working-set signals and the
 * index right after either call.
 */
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/files/unique_fd.h"
#include "tests/fileprovider/extension_fixture.h"

namespace orvel::test {

// Creations and modifications through the extension: templates as the
// system builds them, local files with contents, and the answer of one call.
class ExtensionChangeTest : public ExtensionTest {
protected:
    // The completion's arguments in order. When no answer came within the timeout, every field but
    // progress keeps its default: null item, zero pending fields, no error.
    struct Answer {
        std::shared_ptr<const fp::Item> item;
        std::uint32_t pendingFields = 0;
        bool shouldFetchContent = false;
        std::optional<fp::Error> error;
        std::shared_ptr<fp::Progress> progress;
    };

    static fp::TemplateItem fileTemplate(std::string parent, std::string name) {
        fp::TemplateItem item;
        item.parentIdentifier = std::move(parent);
        item.name = std::move(name);
        item.type = fp::ContentType::data();
        return item;
    }

    static fp::TemplateItem folderTemplate(std::string parent, std::string name) {
        fp::TemplateItem item = fileTemplate(std::move(parent), std::move(name));
        item.type = fp::ContentType::folder();
        return item;
    }

    // The item the system holds for a service item, as its next change starts from.
    static fp::TemplateItem itemTemplate(const DriveItem& item) {
        // The parent identifier comes from ItemRef::parent. The type starts as data from
        // fileTemplate and becomes folder only for folder items.
        fp::TemplateItem changed = fileTemplate(ItemRef::parent(item).identifier(), item.name);
        changed.identifier = item.id;
        if (item.kind == ItemKind::folder) changed.type = fp::ContentType::folder();
        return changed;
    }

    // A new local file holding `bytes`, outside every folder the extension uses.
    std::filesystem::path localFile(const std::string& bytes) {
        std::filesystem::create_directories(localFolder);
        // The counter gives each file of one test its own name: local-1, then local-2.
        const std::filesystem::path path = localFolder / ("local-" + std::to_string(++localFiles));
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A new local file of `size` bytes that takes no room on disk.
    std::filesystem::path sparseLocalFile(std::int64_t size) {
        // The file is created empty and then extended with ftruncate, so its size is a hole rather
        // than written bytes. A failed open or truncate is reported through EXPECT, but the path
        // is still returned.
        const std::filesystem::path path = localFile("");
        const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        EXPECT_TRUE(fd);
        EXPECT_EQ(::ftruncate(fd.get(), size), 0);
        return path;
    }

    Answer create(const fp::Item& itemTemplate, const std::optional<std::filesystem::path>& contents,
                  std::uint32_t options = 0) {
        ChangeAnswer answer;
        // The progress the extension returns is kept in the Answer, so a test can inspect it after
        // the call ends.
        auto progress = answer.call(
            [&](auto completion) { return extension->createItem(itemTemplate, 0, contents, options, completion); });
        return answered(answer, std::move(progress));
    }

    Answer modify(const fp::Item& item, const std::string& baseVersion, std::uint32_t changedFields,
                  const std::optional<std::filesystem::path>& contents) {
        ChangeAnswer answer;
        auto progress = answer.call([&](auto completion) {
            // The one base version string fills both parts of the ItemVersion.
            return extension->modifyItem(item, fp::ItemVersion{baseVersion, baseVersion}, changedFields, contents, 0,
                                         completion);
        });
        return answered(answer, std::move(progress));
    }

    // The requests that change something or move contents: everything but the
    // change-feed reads.
    std::vector<std::string> sentLines() {
        std::vector<std::string> lines;
        for (std::string& line : requestLines()) {
            // Only lines exactly equal to this text are dropped; every other request line stays,
            // in order.
            if (line != "GET /api/drive/sync") lines.push_back(std::move(line));
        }
        return lines;
    }

    std::size_t temporaryEntries() const {
        const std::filesystem::path temporary = temporaryFolder();
        // Counts only the top-level entries of the temporary folder. directory_iterator throws if
        // that folder does not exist.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(temporary), {}));
    }

    std::int64_t workingSetSignals() const { return registry->manager(domain)->signalCount(fp::workingSetContainer); }

    DriveItem indexed(const std::string& id) const {
        std::optional<DriveItem> item = store->item(id);
        EXPECT_TRUE(item) << "not in the index: " << id;
        // When the item is missing, a default DriveItem comes back, so the test can go on after
        // the failed expectation.
        return item.value_or(DriveItem{});
    }

    std::filesystem::path localFolder = folder / "local";

private:
    Answer answered(const ChangeAnswer& answer, std::shared_ptr<fp::Progress> progress) {
        // Both waits use answerTimeout. Waiting for idle as well means work the extension started
        // after answering has ended before anything is read.
        EXPECT_TRUE(answer.waitForAnswer(answerTimeout));
        EXPECT_TRUE(extension->waitIdle(answerTimeout));
        Answer result;
        result.progress = std::move(progress);
        // With no answer, the unpacking is skipped and the defaults stand.
        if (const auto arguments = answer.answer()) {
            std::tie(result.item, result.pendingFields, result.shouldFetchContent, result.error) = *arguments;
        }
        return result;
    }

    int localFiles = 0;
};

}  // namespace orvel::test
