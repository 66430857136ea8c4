/*
 * Implements the two recording observers. Each observer method packs its arguments into a Call,
 * and record appends it under the observer's mutex, then reports it to the latch. Item, update and
 * deletion calls count as plain answers; finish and error calls count as the final answer. So
 * finishing twice, finishing after an error, or any call after invalidation fails the test. The
 * queries copy or scan the recorded calls under the same mutex, so a test can read them while the
 * enumerator is still calling.
 */
#include "tests/support/fileprovider/recording_observers.h"

#include <algorithm>
#include <utility>

namespace orvel::test {
namespace {

// Names the observer method for the latch's failure messages; "?" covers values outside the
// enumeration.
std::string_view name(RecordingEnumerationObserver::Call::Kind kind) {
    using Kind = RecordingEnumerationObserver::Call::Kind;
    switch (kind) {
        case Kind::items: return "didEnumerateItems";
        case Kind::finish: return "finishEnumerating";
        case Kind::error: return "finishEnumeratingWithError";
    }
    return "?";
}

std::string_view name(RecordingChangeObserver::Call::Kind kind) {
    using Kind = RecordingChangeObserver::Call::Kind;
    switch (kind) {
        case Kind::updates: return "didUpdateItems";
        case Kind::deletions: return "didDeleteItems";
        case Kind::finish: return "finishEnumeratingChanges";
        case Kind::error: return "finishEnumeratingWithError";
    }
    return "?";
}

}  // namespace

// Items are held by pointer; each contributes its itemIdentifier, keeping the input order.
std::vector<fp::ItemIdentifier> identifiers(const fp::ItemList& items) {
    std::vector<fp::ItemIdentifier> result;
    result.reserve(items.size());
    for (const auto& item : items) result.push_back(item->itemIdentifier());
    return result;
}

// Recorded before the latch hears of it, so a test that waited for the
// final answer finds every call in place.
void RecordingEnumerationObserver::record(Call call) {
    // Taken before the move below empties the call.
    const Call::Kind kind = call.kind;
    {
        std::lock_guard lock(mutex_);
        // Only item calls carry items, so finish and error add nothing; batches of 3 and 2 items
        // give 5.
        itemCount_ += call.items.size();
        calls_.push_back(std::move(call));
    }
    // The latch is told outside mutex_, so the two locks are never held together.
    if (kind == Call::Kind::items) {
        latch_.answer(name(kind));
    } else {
        latch_.finalAnswer(name(kind));
    }
}

void RecordingEnumerationObserver::didEnumerateItems(fp::ItemList items) {
    record(Call{.kind = Call::Kind::items, .items = std::move(items)});
}

void RecordingEnumerationObserver::finishEnumerating(std::optional<fp::PageData> nextPage) {
    record(Call{.kind = Call::Kind::finish, .nextPage = std::move(nextPage)});
}

void RecordingEnumerationObserver::finishEnumeratingWithError(const fp::Error& error) {
    record(Call{.kind = Call::Kind::error, .error = error});
}

std::vector<RecordingEnumerationObserver::Call> RecordingEnumerationObserver::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Works on the snapshot from calls(), so the lock is not held while building identifiers.
std::vector<std::vector<fp::ItemIdentifier>> RecordingEnumerationObserver::batches() const {
    std::vector<std::vector<fp::ItemIdentifier>> result;
    for (const Call& call : calls()) {
        if (call.kind == Call::Kind::items) result.push_back(identifiers(call.items));
    }
    return result;
}

fp::ItemList RecordingEnumerationObserver::items() const {
    fp::ItemList result;
    // Only item calls have items, so concatenating every call yields just the reported items.
    for (const Call& call : calls()) result.insert(result.end(), call.items.begin(), call.items.end());
    return result;
}

std::size_t RecordingEnumerationObserver::itemCount() const {
    std::lock_guard lock(mutex_);
    return itemCount_;
}

bool RecordingEnumerationObserver::finished() const {
    std::lock_guard lock(mutex_);
    return std::any_of(calls_.begin(), calls_.end(), [](const Call& call) { return call.kind == Call::Kind::finish; });
}

// The first finish decides. No finish and a finish without a next page both give none; finished()
// tells them apart.
std::optional<fp::PageData> RecordingEnumerationObserver::nextPage() const {
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        if (call.kind == Call::Kind::finish) return call.nextPage;
    }
    return std::nullopt;
}

// The first error call's error, or none when there was none.
std::optional<fp::Error> RecordingEnumerationObserver::error() const {
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        if (call.kind == Call::Kind::error) return call.error;
    }
    return std::nullopt;
}

// The same scheme as the enumeration observer, without an item count.
void RecordingChangeObserver::record(Call call) {
    const Call::Kind kind = call.kind;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Updates and deletions may come any number of times; finish and error end the enumeration.
    if (kind == Call::Kind::updates || kind == Call::Kind::deletions) {
        latch_.answer(name(kind));
    } else {
        latch_.finalAnswer(name(kind));
    }
}

void RecordingChangeObserver::didUpdateItems(fp::ItemList items) {
    record(Call{.kind = Call::Kind::updates, .items = std::move(items)});
}

void RecordingChangeObserver::didDeleteItems(std::vector<fp::ItemIdentifier> identifiers) {
    record(Call{.kind = Call::Kind::deletions, .deleted = std::move(identifiers)});
}

void RecordingChangeObserver::finishEnumeratingChanges(fp::SyncAnchorData anchor, bool moreComing) {
    record(Call{.kind = Call::Kind::finish, .anchor = std::move(anchor), .moreComing = moreComing});
}

void RecordingChangeObserver::finishEnumeratingWithError(const fp::Error& error) {
    record(Call{.kind = Call::Kind::error, .error = error});
}

std::vector<RecordingChangeObserver::Call> RecordingChangeObserver::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// For example updates, deletions, finish for a well-ordered run.
std::vector<RecordingChangeObserver::Call::Kind> RecordingChangeObserver::kinds() const {
    std::vector<Call::Kind> result;
    for (const Call& call : calls()) result.push_back(call.kind);
    return result;
}

fp::ItemList RecordingChangeObserver::updatedItems() const {
    fp::ItemList result;
    // Only update calls fill items, so this concatenates the updated items.
    for (const Call& call : calls()) result.insert(result.end(), call.items.begin(), call.items.end());
    return result;
}

std::vector<fp::ItemIdentifier> RecordingChangeObserver::updated() const { return identifiers(updatedItems()); }

std::vector<fp::ItemIdentifier> RecordingChangeObserver::deleted() const {
    std::vector<fp::ItemIdentifier> result;
    // Only deletion calls fill deleted, in the order they came.
    for (const Call& call : calls()) result.insert(result.end(), call.deleted.begin(), call.deleted.end());
    return result;
}

// The first finish call's anchor and moreComing, paired so a test can compare them in one step.
std::optional<RecordingChangeObserver::Finish> RecordingChangeObserver::finish() const {
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        if (call.kind == Call::Kind::finish) return Finish{call.anchor, call.moreComing};
    }
    return std::nullopt;
}

std::optional<fp::Error> RecordingChangeObserver::error() const {
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        if (call.kind == Call::Kind::error) return call.error;
    }
    return std::nullopt;
}

}  // namespace orvel::test
