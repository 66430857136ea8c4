/*
 * Collects what an enumeration reports under a mutex and hands the enumeration's end to a shared
 * Answer, which the waiting caller holds. The end callbacks take no lock; they only give the End.
 * takeItems and takeChanges move out what has gathered and leave the list empty, so each page
 * starts fresh.
 */
#include "fileprovider/host/host_observers.h"

#include <iterator>
#include <utility>

namespace orvel::host {

void ListingObserver::didEnumerateItems(fp::ItemList items) {
    std::lock_guard lock(mutex_);
    items_.insert(items_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

void ListingObserver::finishEnumerating(std::optional<fp::PageData> nextPage) {
    end_->give(End{.nextPage = std::move(nextPage)});
}

void ListingObserver::finishEnumeratingWithError(const fp::Error& error) { end_->give(End{.error = error}); }

fp::ItemList ListingObserver::takeItems() {
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
}

void ChangesObserver::didUpdateItems(fp::ItemList items) {
    std::lock_guard lock(mutex_);
    // Updates leave deleted empty and deletions leave updated null, which is how a Change tells
    // its kind.
    for (std::shared_ptr<const fp::Item>& item : items) changes_.push_back(Change{.updated = std::move(item)});
}

void ChangesObserver::didDeleteItems(std::vector<fp::ItemIdentifier> identifiers) {
    std::lock_guard lock(mutex_);
    for (fp::ItemIdentifier& identifier : identifiers) changes_.push_back(Change{.deleted = std::move(identifier)});
}

void ChangesObserver::finishEnumeratingChanges(fp::SyncAnchorData anchor, bool moreComing) {
    end_->give(End{.anchor = std::move(anchor), .moreComing = moreComing});
}

void ChangesObserver::finishEnumeratingWithError(const fp::Error& error) { end_->give(End{.error = error}); }

std::vector<Change> ChangesObserver::takeChanges() {
    std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
}

}  // namespace orvel::host
