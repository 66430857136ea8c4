/*
 * Shared answers of the enumerators: the fixed space-folder list, an unchanged anchor, the index's
 * cursor reported from an executor task, and the test for cancellation.
 */
#include "fileprovider/enumeration_answers.h"

#include "common/concurrency/cancellation.h"
#include "fileprovider/file_provider_item.h"

namespace orvel {

fp::ItemList spaceFolderItems() {
    fp::ItemList folders;
    for (Space space : allSpaces) folders.push_back(std::make_shared<FileProviderItem>(space));
    return folders;
}

void answerNoChanges(fp::ChangeObserver& observer, const fp::SyncAnchorData& anchor) {
    // false: no more changes follow this answer.
    observer.finishEnumeratingChanges(anchor, false);
}

void answerCurrentAnchor(fp::Executor& executor, std::shared_ptr<IndexStore> store,
                         fp::Enumerator::AnchorCompletion completion) {
    executor.spawn(
        [store = std::move(store), completion = std::move(completion)] { completion(store->cursor().data()); });
}

bool isCancellation(const std::exception_ptr& error) noexcept {
    try {
        // Rethrowing is the only way to learn the exception's type, and any other exception type
        // gives false.
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace orvel
