#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fileprovider/host/answer.h"
#include "platform/fileprovider/enumeration.h"

// The observers the program hands to enumerators: they gather what is
// reported and give the end of the enumeration as one answer, which is also
// what the program gives itself when it invalidates the enumerator.
namespace orvel::host {

class ListingObserver final : public fp::EnumerationObserver {
public:
    struct End {
        std::optional<fp::PageData> nextPage;
        std::optional<fp::Error> error;
    };

    void didEnumerateItems(fp::ItemList items) override;
    void finishEnumerating(std::optional<fp::PageData> nextPage) override;
    void finishEnumeratingWithError(const fp::Error& error) override;

    [[nodiscard]] const std::shared_ptr<Answer<End>>& end() const noexcept { return end_; }
    // The items reported so far, in order; they are the caller's.
    [[nodiscard]] fp::ItemList takeItems();

private:
    std::mutex mutex_;
    fp::ItemList items_;
    std::shared_ptr<Answer<End>> end_ = std::make_shared<Answer<End>>();
};

// One reported change: an item as it is now, or the identifier of one that is gone.
struct Change {
    std::shared_ptr<const fp::Item> updated;
    fp::ItemIdentifier deleted;
};

class ChangesObserver final : public fp::ChangeObserver {
public:
    struct End {
        fp::SyncAnchorData anchor;
        bool moreComing = false;
        std::optional<fp::Error> error;
    };

    void didUpdateItems(fp::ItemList items) override;
    void didDeleteItems(std::vector<fp::ItemIdentifier> identifiers) override;
    void finishEnumeratingChanges(fp::SyncAnchorData anchor, bool moreComing) override;
    void finishEnumeratingWithError(const fp::Error& error) override;

    [[nodiscard]] const std::shared_ptr<Answer<End>>& end() const noexcept { return end_; }
    // The changes reported so far, in the order they came.
    [[nodiscard]] std::vector<Change> takeChanges();

private:
    std::mutex mutex_;
    std::vector<Change> changes_;
    std::shared_ptr<Answer<End>> end_ = std::make_shared<Answer<End>>();
};

}  // namespace orvel::host
