/*
 * Drives the extension's asynchronous calls from a thread that blocks until each one answers.
 * Every call hands its completion a shared Answer and then waits on it until the common deadline,
 * with the CancelTimer armed with a way to stop that call. Single operations are stopped by
 * cancelling their progress. Enumerations are stopped by invalidating the enumerator and giving
 * the answer directly with a cancelled error. Listings and change batches are followed until the
 * extension reports no more, and working-set changes fall back to a full relisting when the anchor
 * is absent or expired. Errors the extension reports are rethrown; a missed deadline becomes a
 * HostError.
 */
#include "fileprovider/host/extension_client.h"

#include "common/files/remove_quietly.h"
#include "fileprovider/host/host_error.h"

namespace orvel::host {
namespace {

// The error an enumeration ends with when the timer stops it, the same one a user cancel gives.
fp::Error cancelled() { return fp::Error::cocoa(fp::CocoaCode::userCancelled); }

HostError noAnswer() { return HostError("the extension gave no answer in time; the operation was cancelled"); }

// The system is done with an enumerator once the call is.
struct InvalidateOnExit {
    const std::shared_ptr<fp::Enumerator>& enumerator;
    ~InvalidateOnExit() { enumerator->invalidate(); }
};

}  // namespace

ExtensionClient::ExtensionClient(fp::ReplicatedExtension& extension, CancelTimer& timer,
                                 std::chrono::steady_clock::time_point deadline)
    : extension_(extension), timer_(timer), deadline_(deadline) {}

// Arms the timer with the progress's cancel, when the extension returned a progress, then waits.
// On a missed deadline the progress is cancelled here too. The Answer is already closed by then,
// so a late completion is refused rather than kept.
template <typename T>
T ExtensionClient::awaitOperation(Answer<T>& answer, const std::shared_ptr<fp::Progress>& progress) {
    if (progress) timer_.arm([progress] { progress->cancel(); });
    std::optional<T> outcome = answer.wait(deadline_);
    timer_.disarm();
    if (!outcome) {
        if (progress) progress->cancel();
        throw noAnswer();
    }
    return std::move(*outcome);
}

template <typename End>
End ExtensionClient::awaitEnumeration(const std::shared_ptr<Answer<End>>& end,
                                      const std::shared_ptr<fp::Enumerator>& enumerator,
                                      const std::function<void()>& start) {
    // The cancellation gives the end itself, because an invalidated enumerator ends no call. That
    // cancelled error then comes out of the wait and is thrown like one from the extension.
    timer_.arm([end, enumerator] {
        enumerator->invalidate();
        // Once invalidate has returned, no end can come from the enumerator.
        end->give(End{.error = cancelled()});
    });
    // start runs only while no end has been given. If the timer had already fired, arm ran the
    // cancellation on this thread and the enumeration is never begun.
    if (!end->isGiven()) start();
    std::optional<End> outcome = end->wait(deadline_);
    timer_.disarm();
    if (!outcome) {
        // Past the deadline the enumerator is invalidated so it stops work nobody waits for. The
        // closed Answer refuses any end it still gives.
        enumerator->invalidate();
        throw noAnswer();
    }
    if (outcome->error) throw *outcome->error;
    return std::move(*outcome);
}

std::shared_ptr<const fp::Item> ExtensionClient::item(const fp::ItemIdentifier& identifier) {
    struct Outcome {
        std::shared_ptr<const fp::Item> item;
        std::optional<fp::Error> error;
    };
    auto answer = std::make_shared<Answer<Outcome>>();
    auto progress =
        extension_.item(identifier, [answer](std::shared_ptr<const fp::Item> item, std::optional<fp::Error> error) {
            answer->give(Outcome{std::move(item), std::move(error)});
        });
    Outcome outcome = awaitOperation(*answer, progress);
    if (outcome.error) throw *outcome.error;
    // A completion with neither an error nor an item still fails, so callers always receive a
    // non-null item.
    if (!outcome.item) throw HostError("the extension answered without an item");
    return outcome.item;
}

fp::ItemList ExtensionClient::listAll(const std::shared_ptr<fp::Enumerator>& enumerator) {
    fp::ItemList all;
    // Starts from the name-sorted first page. Each page gets a fresh observer, whose items are
    // taken before the next page is asked for.
    fp::PageData page(fp::initialPageSortedByName);
    for (;;) {
        auto observer = std::make_shared<ListingObserver>();
        const ListingObserver::End end =
            awaitEnumeration(observer->end(), enumerator, [&] { enumerator->enumerateItems(observer, page); });
        fp::ItemList items = observer->takeItems();
        all.insert(all.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        // A next page that does not move on would be asked for forever.
        if (!end.nextPage || *end.nextPage == page) return all;
        page = *end.nextPage;
    }
}

fp::ItemList ExtensionClient::listItems(const fp::ItemIdentifier& container) {
    const std::shared_ptr<fp::Enumerator> enumerator = extension_.enumerator(container);
    InvalidateOnExit invalidate{enumerator};
    return listAll(enumerator);
}

std::optional<fp::SyncAnchorData> ExtensionClient::currentAnchor(const std::shared_ptr<fp::Enumerator>& enumerator) {
    struct End {
        std::optional<fp::SyncAnchorData> anchor;
        std::optional<fp::Error> error;
    };
    auto end = std::make_shared<Answer<End>>();
    return awaitEnumeration(end, enumerator,
                            [&] {
                                enumerator->currentSyncAnchor([end](std::optional<fp::SyncAnchorData> anchor) {
                                    end->give(End{.anchor = std::move(anchor)});
                                });
                            })
        .anchor;
}

std::optional<fp::SyncAnchorData> ExtensionClient::workingSetAnchor() {
    const std::shared_ptr<fp::Enumerator> enumerator =
        extension_.enumerator(fp::ItemIdentifier(fp::workingSetContainer));
    InvalidateOnExit invalidate{enumerator};
    return currentAnchor(enumerator);
}

std::optional<std::pair<std::vector<Change>, fp::SyncAnchorData>> ExtensionClient::changesSince(
    const std::shared_ptr<fp::Enumerator>& enumerator, fp::SyncAnchorData anchor) {
    // Collects changes across batches, each asked from the anchor the previous one ended at. An
    // expired anchor yields no result, so the caller can relist instead of failing.
    std::vector<Change> reported;
    for (;;) {
        auto observer = std::make_shared<ChangesObserver>();
        ChangesObserver::End end;
        try {
            end =
                awaitEnumeration(observer->end(), enumerator, [&] { enumerator->enumerateChanges(observer, anchor); });
        } catch (const fp::Error& error) {
            if (error.isFileProvider(fp::FileProviderCode::syncAnchorExpired)) return std::nullopt;
            throw;
        }
        std::vector<Change> changes = observer->takeChanges();
        reported.insert(reported.end(), std::make_move_iterator(changes.begin()),
                        std::make_move_iterator(changes.end()));
        // "More" from an anchor that did not move would be asked for forever.
        const bool movedOn = end.anchor != anchor;
        // The anchor returned is where the last batch ended, also when the loop stops because the
        // anchor did not move.
        anchor = std::move(end.anchor);
        if (!end.moreComing || !movedOn) return std::pair(std::move(reported), std::move(anchor));
    }
}

ExtensionClient::WorkingSetChanges ExtensionClient::relist(const std::shared_ptr<fp::Enumerator>& enumerator) {
    // The listing first brings the index to the end of the change feed, so
    // the anchor taken after it stands for exactly what was listed. Taken
    // before, a fresh index's anchor would be zero and the next run would
    // report the whole drive again.
    const fp::ItemList items = listAll(enumerator);
    std::optional<fp::SyncAnchorData> anchor = currentAnchor(enumerator);
    std::vector<Change> changes;
    changes.reserve(items.size());
    // Every listed item becomes an update. The third field is true here and false on the
    // change-feed path, which lets callers tell a full relisting from a delta.
    for (const std::shared_ptr<const fp::Item>& item : items) changes.push_back(Change{.updated = item});
    return {std::move(changes), std::move(anchor), true};
}

ExtensionClient::WorkingSetChanges ExtensionClient::workingSetChangesSince(
    const std::optional<fp::SyncAnchorData>& anchor) {
    const std::shared_ptr<fp::Enumerator> enumerator =
        extension_.enumerator(fp::ItemIdentifier(fp::workingSetContainer));
    InvalidateOnExit invalidate{enumerator};
    // Without a stored anchor, or with one the extension reports as expired, the working set is
    // listed in full.
    if (anchor) {
        if (auto changes = changesSince(enumerator, *anchor)) {
            return {std::move(changes->first), std::move(changes->second), false};
        }
    }
    return relist(enumerator);
}

ExtensionClient::Contents ExtensionClient::fetchContents(
    const fp::ItemIdentifier& identifier, const std::function<void(const std::shared_ptr<fp::Progress>&)>& started) {
    struct Outcome {
        std::optional<std::filesystem::path> contents;
        std::shared_ptr<const fp::Item> item;
        std::optional<fp::Error> error;
    };
    auto answer = std::make_shared<Answer<Outcome>>();
    auto progress = extension_.fetchContents(
        identifier, std::nullopt,
        [answer](std::optional<std::filesystem::path> contents, std::shared_ptr<const fp::Item> item,
                 std::optional<fp::Error> error) {
            // The path is copied before the outcome is moved into give, so a refused file can
            // still be removed.
            const std::optional<std::filesystem::path> file = contents;
            // Nobody waits for it any more: the file must not stay behind.
            if (!answer->give(Outcome{std::move(contents), std::move(item), std::move(error)}) && file) {
                removeQuietly(*file);
            }
        });
    // started sees the progress before the wait begins, so the caller can follow the download. It
    // is skipped when the extension returned no progress.
    if (started && progress) started(progress);
    Outcome outcome = awaitOperation(*answer, progress);
    // Contents that arrive with an error or without an item are removed here, so no failed answer
    // leaves a downloaded file behind.
    if (outcome.error || !outcome.item || !outcome.contents) {
        if (outcome.contents) removeQuietly(*outcome.contents);
        if (outcome.error) throw *outcome.error;
        throw HostError("the extension answered without contents");
    }
    return Contents{std::move(*outcome.contents), std::move(outcome.item)};
}

ExtensionClient::Changed ExtensionClient::awaitChange(
    const std::function<std::shared_ptr<fp::Progress>(fp::ReplicatedExtension::ChangeCompletion)>& call) {
    struct Outcome {
        Changed changed;
        std::optional<fp::Error> error;
    };
    auto answer = std::make_shared<Answer<Outcome>>();
    auto progress = call([answer](std::shared_ptr<const fp::Item> item, std::uint32_t pendingFields,
                                  bool shouldFetchContent, std::optional<fp::Error> error) {
        answer->give(Outcome{Changed{std::move(item), pendingFields, shouldFetchContent}, std::move(error)});
    });
    Outcome outcome = awaitOperation(*answer, progress);
    if (outcome.error) throw *outcome.error;
    if (!outcome.changed.item) throw HostError("the extension answered without an item");
    return std::move(outcome.changed);
}

ExtensionClient::Changed ExtensionClient::createItem(const fp::Item& item, std::uint32_t fields,
                                                     const std::optional<std::filesystem::path>& contents,
                                                     std::uint32_t options) {
    // The lambda captures the arguments by reference, which holds because awaitChange calls it
    // before returning.
    return awaitChange(
        [&](auto completion) { return extension_.createItem(item, fields, contents, options, completion); });
}

ExtensionClient::Changed ExtensionClient::modifyItem(const fp::Item& item, const fp::ItemVersion& base,
                                                     std::uint32_t fields,
                                                     const std::optional<std::filesystem::path>& contents) {
    // Passes 0 for the options, so no modify option is ever set from this client.
    return awaitChange(
        [&](auto completion) { return extension_.modifyItem(item, base, fields, contents, 0, completion); });
}

void ExtensionClient::deleteItem(const fp::ItemIdentifier& identifier, const fp::ItemVersion& base,
                                 std::uint32_t options) {
    auto answer = std::make_shared<Answer<std::optional<fp::Error>>>();
    auto progress = extension_.deleteItem(identifier, base, options,
                                          [answer](std::optional<fp::Error> error) { answer->give(std::move(error)); });
    // The answer is itself an optional error: an engaged value means the delete failed and is
    // thrown, and an empty one means it succeeded.
    if (std::optional<fp::Error> error = awaitOperation(*answer, progress)) throw *error;
}

}  // namespace orvel::host
