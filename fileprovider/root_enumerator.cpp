/*
 * Answers the root's enumeration through shared helpers. The listing is the space folders, sent in
 * a single call and then finished with no next page. Change requests are answered as no changes
 * for the anchor given.
 */
#include "fileprovider/root_enumerator.h"

#include "fileprovider/enumeration_answers.h"

namespace orvel {

RootEnumerator::RootEnumerator(std::shared_ptr<IndexStore> store, fp::Executor& executor)
    : store_(std::move(store)), executor_(executor) {}

void RootEnumerator::enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) {
    observer->didEnumerateItems(spaceFolderItems());
    observer->finishEnumerating(std::nullopt);
}

void RootEnumerator::enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) {
    answerNoChanges(*observer, anchor);
}

// The current anchor is answered through the executor from the shared store.
void RootEnumerator::currentSyncAnchor(AnchorCompletion completion) {
    answerCurrentAnchor(executor_, store_, std::move(completion));
}

}  // namespace orvel
