#include "fileprovider/folder_enumerator.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/errors/drive_error.h"
#include "fileprovider/enumeration_answers.h"
#include "fileprovider/file_provider_item.h"

namespace orvel {

struct FolderEnumerator::Work {
    ItemRef ref;
    std::shared_ptr<IndexStore> store;
    DriveAPI api;
    ErrorMapping errors;
    bool supportsEviction;

    // The listing of the space's root, or of the folder the index knows under
    // the id. An id the index does not know may be new: one catch-up first.
    // A file or a trashed folder fails at once, without asking the service.
    [[nodiscard]] ListPage listing() const {
        if (const std::optional<Space> space = ref.spaceFolder()) return api.list(*space, std::nullopt);
        const std::string& id = *ref.itemID();
        std::optional<DriveItem> folder = store->item(id);
        if (!folder) {
            store->catchUpAll();
            folder = store->item(id);
        }
        if (!folder || folder->kind != ItemKind::folder || folder->isTrashed()) throw DriveError::notFound();
        return api.list(folder->space, folder->id);
    }

    void listItems(EnumerationGate& gate, fp::EnumerationObserver& observer) const {
        fp::ItemList items;
        try {
            ListPage page = listing();
            std::erase_if(page.items, [](const DriveItem& listed) { return listed.isTrashed(); });
            for (const DriveItem& listed : page.items) {
                items.push_back(std::make_shared<FileProviderItem>(listed, supportsEviction));
            }
            // One save for the whole listing: a save per item rewrites a large
            // index file once for every item of a folder.
            store->upsert(std::move(page.items));
        } catch (...) {
            finishWithFailure(gate, errors, observer, std::current_exception());
            return;
        }
        // Also when nothing is listed: the system learns that the folder is empty.
        gate.deliver([&] {
            observer.didEnumerateItems(std::move(items));
            observer.finishEnumerating(std::nullopt);
        });
    }
};

FolderEnumerator::FolderEnumerator(ItemRef ref, std::shared_ptr<IndexStore> store, DriveAPI api, ErrorMapping errors,
                                   fp::Executor& executor, bool supportsEviction)
    : work_(std::make_shared<const Work>(
          Work{std::move(ref), std::move(store), std::move(api), std::move(errors), supportsEviction})),
      executor_(executor) {}

void FolderEnumerator::enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) {
    gate_->start(executor_,
                 [work = work_, gate = gate_, observer = std::move(observer)] { work->listItems(*gate, *observer); });
}

void FolderEnumerator::enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) {
    gate_->deliver([&] { answerNoChanges(*observer, anchor); });
}

void FolderEnumerator::currentSyncAnchor(AnchorCompletion completion) {
    answerCurrentAnchor(executor_, work_->store, std::move(completion));
}

void FolderEnumerator::invalidate() { gate_->invalidate(); }

}  // namespace orvel
