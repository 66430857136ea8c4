#include "fileprovider/working_set_enumerator.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/sync/change_batch.h"
#include "core/sync/sync_anchor.h"
#include "fileprovider/enumeration_answers.h"
#include "fileprovider/file_provider_item.h"

namespace orvel {
namespace {

// Whether the system should ask again at once: the page says "more" and the
// feed moved past where the system's anchor stood. A "more" that did not move
// would be asked for again at once, forever, so it counts as complete.
bool movedOnWithMore(const SyncPage& page, std::int64_t from) { return page.more && page.cursor > from; }

// A modification running beside this pass may have stored a newer version of
// an item than the page brought. Reporting the page's version would roll the
// user's edit back in the system, and their next edit would come back as a
// conflict copy; so the index's newer item is reported instead (as a deletion
// when it has gone to the trash since).
void preferNewerIndexItems(const IndexStore& store, ChangeBatch& batch) {
    bool replaced = false;
    std::vector<DriveItem> updates;
    updates.reserve(batch.updates.size());
    for (DriveItem& update : batch.updates) {
        std::optional<DriveItem> stored = store.item(update.id);
        if (!stored || stored->version <= update.version) {
            updates.push_back(std::move(update));
            continue;
        }
        replaced = true;
        if (!stored->isTrashed()) {
            updates.push_back(std::move(*stored));
        } else if (std::find(batch.deletions.begin(), batch.deletions.end(), stored->id) == batch.deletions.end()) {
            batch.deletions.push_back(stored->id);
        }
    }
    // The newer version may have moved to another parent.
    batch.updates = replaced ? parentFirst(std::move(updates)) : std::move(updates);
}

}  // namespace

struct WorkingSetEnumerator::Work {
    std::shared_ptr<IndexStore> store;
    ErrorMapping errors;
    SharedState status;
    Clock clock;
    bool supportsEviction;

    [[nodiscard]] std::shared_ptr<const fp::Item> item(DriveItem driveItem) const {
        return std::make_shared<FileProviderItem>(std::move(driveItem), supportsEviction);
    }

    void listItems(EnumerationGate& gate, fp::EnumerationObserver& observer) const {
        std::vector<DriveItem> live;
        try {
            store->catchUpAll();
            // The snapshot goes at once: while it is held, every change of the
            // store copies the whole index.
            live = store->snapshot()->liveItems();
        } catch (...) {
            finishWithFailure(gate, errors, observer, std::current_exception());
            return;
        }
        live = parentFirst(std::move(live));

        if (!gate.deliver([&] { observer.didEnumerateItems(spaceFolderItems()); })) return;
        for (std::size_t start = 0; start < live.size(); start += batchSize) {
            const std::size_t end = std::min(live.size(), start + batchSize);
            fp::ItemList batch;
            batch.reserve(end - start);
            for (std::size_t i = start; i < end; ++i) batch.push_back(item(std::move(live[i])));
            if (!gate.deliver([&] { observer.didEnumerateItems(std::move(batch)); })) return;
        }
        if (gate.deliver([&] { observer.finishEnumerating(std::nullopt); })) status.markSynced(clock());
    }

    void passChanges(EnumerationGate& gate, fp::ChangeObserver& observer, const SyncAnchor& received) const {
        ChangeBatch batch;
        SyncAnchor next = received;
        bool moreComing = false;
        try {
            const SyncPage personal = store->page(Space::personal, received.personal);
            batch = ChangeBatch(personal);
            next = next.advanced(Space::personal, personal.cursor);
            moreComing = movedOnWithMore(personal, received.personal);
            // The shared space waits for a later pass while the personal one has more.
            if (!moreComing) {
                // On a failure here the personal page stays applied in the index,
                // but nothing of it is reported: the system asks again from its anchor.
                const SyncPage shared = store->page(Space::shared, received.shared);
                batch.merge(ChangeBatch(shared));
                next = next.advanced(Space::shared, shared.cursor);
                moreComing = movedOnWithMore(shared, received.shared);
            }
        } catch (...) {
            finishWithFailure(gate, errors, observer, std::current_exception());
            return;
        }
        preferNewerIndexItems(*store, batch);

        fp::ItemList updates;
        updates.reserve(batch.updates.size());
        for (DriveItem& update : batch.updates) updates.push_back(item(std::move(update)));
        // One gated step: the system hears the whole batch with its anchor, or nothing.
        const bool finished = gate.deliver([&] {
            if (!updates.empty()) observer.didUpdateItems(std::move(updates));
            if (!batch.deletions.empty()) observer.didDeleteItems(std::move(batch.deletions));
            observer.finishEnumeratingChanges(next.data(), moreComing);
        });
        if (finished) status.markSynced(clock());
    }
};

WorkingSetEnumerator::WorkingSetEnumerator(std::shared_ptr<IndexStore> store, ErrorMapping errors, SharedState status,
                                           fp::Executor& executor, Clock clock, bool supportsEviction)
    : work_(std::make_shared<const Work>(
          Work{std::move(store), std::move(errors), std::move(status), std::move(clock), supportsEviction})),
      executor_(executor) {}

void WorkingSetEnumerator::enumerateItems(std::shared_ptr<fp::EnumerationObserver> observer, fp::PageData) {
    gate_->start(executor_,
                 [work = work_, gate = gate_, observer = std::move(observer)] { work->listItems(*gate, *observer); });
}

void WorkingSetEnumerator::enumerateChanges(std::shared_ptr<fp::ChangeObserver> observer, fp::SyncAnchorData anchor) {
    const std::optional<SyncAnchor> received = SyncAnchor::fromData(anchor);
    if (!received) {
        // Built here rather than mapped: the shared status stays as it is, and
        // the system lists the working set afresh.
        gate_->deliver([&] {
            observer->finishEnumeratingWithError(fp::Error::fileProvider(fp::FileProviderCode::syncAnchorExpired));
        });
        return;
    }
    gate_->start(executor_, [work = work_, gate = gate_, observer = std::move(observer), received = *received] {
        work->passChanges(*gate, *observer, received);
    });
}

void WorkingSetEnumerator::currentSyncAnchor(AnchorCompletion completion) {
    answerCurrentAnchor(executor_, work_->store, std::move(completion));
}

void WorkingSetEnumerator::invalidate() { gate_->invalidate(); }

}  // namespace orvel
