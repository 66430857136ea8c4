#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fileprovider/error.h"
#include "platform/fileprovider/item.h"

// Stands in for the platform's enumeration protocols: the system lists a
// container, or the changes since an anchor, through an enumerator that calls
// the system's observer. Every enumeration ends with exactly one terminal call
// (a finish or a finish with error), and none follows `invalidate`.
namespace orvel::fp {

// Opaque bytes the extension hands out and gets back: the position in the
// change feed, and the position in a listing.
using SyncAnchorData = std::string;
using PageData = std::string;

// Where the system asks a listing to start; enumerators that have no pages ignore it.
inline constexpr std::string_view initialPageSortedByName = "initialPageSortedByName";

using ItemList = std::vector<std::shared_ptr<const Item>>;

class EnumerationObserver {
public:
    virtual ~EnumerationObserver() = default;
    virtual void didEnumerateItems(ItemList items) = 0;
    // Terminal: the listing is complete up to `nextPage` (none: complete).
    virtual void finishEnumerating(std::optional<PageData> nextPage) = 0;
    // Terminal.
    virtual void finishEnumeratingWithError(const Error& error) = 0;
};

class ChangeObserver {
public:
    virtual ~ChangeObserver() = default;
    virtual void didUpdateItems(ItemList items) = 0;
    virtual void didDeleteItems(std::vector<ItemIdentifier> identifiers) = 0;
    // Terminal: the changes up to `anchor` are reported; with `moreComing` the
    // system asks again from `anchor` at once.
    virtual void finishEnumeratingChanges(SyncAnchorData anchor, bool moreComing) = 0;
    // Terminal.
    virtual void finishEnumeratingWithError(const Error& error) = 0;
};

class Enumerator {
public:
    using AnchorCompletion = std::function<void(std::optional<SyncAnchorData>)>;

    virtual ~Enumerator() = default;
    virtual void enumerateItems(std::shared_ptr<EnumerationObserver> observer, PageData startPage) = 0;
    virtual void enumerateChanges(std::shared_ptr<ChangeObserver> observer, SyncAnchorData anchor) = 0;
    virtual void currentSyncAnchor(AnchorCompletion completion) = 0;
    // The system no longer needs this enumerator: running work stops and calls no observer.
    virtual void invalidate() = 0;
};

}  // namespace orvel::fp
