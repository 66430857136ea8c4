/*
 * Answers the system's item, contents, create, modify and delete calls, and builds an enumerator
 * for each container. Each call makes its progress first. It answers at once for the root, the
 * space folders and the other fixed containers. Otherwise it spawns one executor task that runs
 * the matching worker (liveItem, fetch, create, modify, trash) and answers with the result or with
 * the mapped error. Every completion is invoked through answer, so a completion that throws cannot
 * cause a second answer.
 */
#include "fileprovider/file_provider_extension.h"

#include <utility>

#include "fileprovider/empty_enumerator.h"
#include "fileprovider/file_provider_item.h"
#include "fileprovider/folder_enumerator.h"
#include "fileprovider/root_enumerator.h"
#include "fileprovider/working_set_enumerator.h"

namespace orvel {
namespace {

// Progress totals: lookups and deletions count a single unit; the calls that move contents use 100
// units, and that progress is handed to their workers.
constexpr std::int64_t oneUnit = 1;
constexpr std::int64_t transferUnits = 100;

// Calls a completion the system handed over; what it throws is the system's
// business and must not turn into a second answer.
template <typename Completion, typename... Arguments>
void answer(const Completion& completion, Arguments&&... arguments) noexcept {
    // Without this wrapper, a completion throwing inside an operation's try block would be caught
    // there and called a second time, with an error.
    try {
        completion(std::forward<Arguments>(arguments)...);
    } catch (...) {
    }
}

fp::Error noSuchItem() { return fp::Error::fileProvider(fp::FileProviderCode::noSuchItem); }

}  // namespace

FileProviderExtension::FileProviderExtension(ExtensionServices services) : services_(std::move(services)) {}

FileProviderExtension::~FileProviderExtension() = default;

void FileProviderExtension::invalidate() {
    // Running operations finish and answer; nothing else is held.
}

void FileProviderExtension::flushIndex() noexcept { services_.store->flush(); }

std::shared_ptr<fp::Progress> FileProviderExtension::item(const fp::ItemIdentifier& identifier,
                                                          ItemCompletion completion) {
    auto progress = fp::Progress::make(oneUnit);
    // The root and the space folders are built without the index or the service, so they are
    // answered before the call returns.
    if (identifier == fp::rootContainer) {
        answer(completion, std::make_shared<FileProviderItem>(FileProviderItem::Root{}), std::nullopt);
        return progress;
    }
    // The working set and the trash have no item of their own; asking for one answers "no such
    // item".
    if (identifier == fp::workingSetContainer || identifier == fp::trashContainer) {
        answer(completion, nullptr, noSuchItem());
        return progress;
    }
    // Past the space-folder check, the reference is read as a service id.
    const ItemRef ref(identifier);
    if (auto space = ref.spaceFolder()) {
        answer(completion, std::make_shared<FileProviderItem>(*space), std::nullopt);
        return progress;
    }
    // The id is copied into the task, which may run after this call returns; the progress
    // completes after the answer, on success and failure alike.
    executor_.spawn([this, id = *ref.itemID(), progress, completion = std::move(completion)] {
        try {
            auto found = std::make_shared<FileProviderItem>(liveItem(id), services_.supportsEviction);
            answer(completion, std::move(found), std::nullopt);
        } catch (...) {
            answer(completion, nullptr, fileProviderError(std::current_exception()));
        }
        progress->setCompletedUnitCount(oneUnit);
    });
    return progress;
}

std::shared_ptr<fp::Progress> FileProviderExtension::fetchContents(const fp::ItemIdentifier& identifier,
                                                                   const std::optional<fp::ItemVersion>&,
                                                                   FetchCompletion completion) {
    auto progress = fp::Progress::make(transferUnits);
    const ItemRef ref(identifier);
    // Space folders have no contents to download.
    if (ref.spaceFolder()) {
        answer(completion, std::nullopt, nullptr, noSuchItem());
        return progress;
    }
    executor_.spawn([this, id = *ref.itemID(), progress, completion = std::move(completion)] {
        try {
            // The file and the item come from one fetch, so the answer pairs the contents with the
            // item they were read for.
            Fetched fetched = fetch(id, progress);
            auto item = std::make_shared<FileProviderItem>(std::move(fetched.item), services_.supportsEviction);
            answer(completion, std::move(fetched.file), std::move(item), std::nullopt);
        } catch (...) {
            answer(completion, std::nullopt, nullptr, fileProviderError(std::current_exception()));
        }
    });
    return progress;
}

std::shared_ptr<fp::Progress> FileProviderExtension::createItem(const fp::Item& itemTemplate, std::uint32_t,
                                                                const std::optional<std::filesystem::path>& contents,
                                                                std::uint32_t options, ChangeCompletion completion) {
    auto progress = fp::Progress::make(transferUnits);
    // The template is copied so the task does not depend on the caller's item after this call
    // returns.
    executor_.spawn([this, itemTemplate = fp::TemplateItem::copyOf(itemTemplate), contents, options, progress,
                     completion = std::move(completion)] {
        try {
            DriveItem created = create(itemTemplate, contents, options, progress);
            // 0u reports no fields still pending; false tells the system it need not fetch the
            // contents again.
            answer(completion, std::make_shared<FileProviderItem>(std::move(created), services_.supportsEviction), 0u,
                   false, std::nullopt);
        } catch (...) {
            answer(completion, nullptr, 0u, false, fileProviderError(std::current_exception()));
        }
    });
    return progress;
}

std::shared_ptr<fp::Progress> FileProviderExtension::modifyItem(const fp::Item& item,
                                                                const fp::ItemVersion& baseVersion,
                                                                std::uint32_t changedFields,
                                                                const std::optional<std::filesystem::path>& contents,
                                                                std::uint32_t, ChangeCompletion completion) {
    auto progress = fp::Progress::make(transferUnits);
    const fp::ItemIdentifier identifier = item.itemIdentifier();
    // A change to the root is acknowledged with the unchanged root and never sent to the service.
    if (identifier == fp::rootContainer) {
        answer(completion, std::make_shared<FileProviderItem>(FileProviderItem::Root{}), 0u, false, std::nullopt);
        return progress;
    }
    const ItemRef ref(identifier);
    // Likewise, a space folder answers as itself, whatever was changed.
    if (auto space = ref.spaceFolder()) {
        answer(completion, std::make_shared<FileProviderItem>(*space), 0u, false, std::nullopt);
        return progress;
    }
    executor_.spawn([this, id = *ref.itemID(), item = fp::TemplateItem::copyOf(item), baseVersion, changedFields,
                     contents, progress, completion = std::move(completion)] {
        try {
            Modified modified = modify(id, item, baseVersion, changedFields, contents, progress);
            // shouldFetchContent is set after a conflict copy, so the system downloads the
            // service's version again.
            answer(completion, std::make_shared<FileProviderItem>(std::move(modified.item), services_.supportsEviction),
                   0u, modified.shouldFetchContent, std::nullopt);
        } catch (...) {
            answer(completion, nullptr, 0u, false, fileProviderError(std::current_exception()));
        }
    });
    return progress;
}

std::shared_ptr<fp::Progress> FileProviderExtension::deleteItem(const fp::ItemIdentifier& identifier,
                                                                const fp::ItemVersion& baseVersion,
                                                                std::uint32_t options, DeleteCompletion completion) {
    auto progress = fp::Progress::make(oneUnit);
    const ItemRef ref(identifier);
    // Neither the root nor a space folder can be deleted; this is answered as a write permission
    // error, without a service call.
    if (identifier == fp::rootContainer || ref.spaceFolder()) {
        answer(completion, fp::Error::cocoa(fp::CocoaCode::fileWriteNoPermission));
        return progress;
    }
    executor_.spawn([this, id = *ref.itemID(), baseVersion, options, progress, completion = std::move(completion)] {
        try {
            // trash takes the progress by reference; the task's captured shared pointer keeps it
            // alive while trash runs.
            trash(id, baseVersion, options, *progress);
            answer(completion, std::nullopt);
        } catch (...) {
            answer(completion, fileProviderError(std::current_exception()));
        }
    });
    return progress;
}

// Each call builds a fresh enumerator over the shared services and this extension's executor; any
// identifier that is not a fixed container is enumerated as a folder.
std::shared_ptr<fp::Enumerator> FileProviderExtension::enumerator(const fp::ItemIdentifier& container) {
    const ExtensionServices& s = services_;
    if (container == fp::workingSetContainer) {
        return std::make_shared<WorkingSetEnumerator>(s.store, s.errors, s.status, executor_, s.clock,
                                                      s.supportsEviction);
    }
    if (container == fp::rootContainer) return std::make_shared<RootEnumerator>(s.store, executor_);
    // The trash always enumerates as empty.
    if (container == fp::trashContainer) return std::make_shared<EmptyEnumerator>();
    return std::make_shared<FolderEnumerator>(ItemRef(container), s.store, s.api, s.errors, executor_,
                                              s.supportsEviction);
}

}  // namespace orvel
