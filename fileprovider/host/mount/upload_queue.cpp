/*
 * Keeps each edit's due time and failure count in entries_, mirrored in dueOrder_ by setDue, so
 * takeDue and nextDue read the earliest at the set's front.
 */
#include "fileprovider/host/mount/upload_queue.h"

#include <algorithm>

namespace orvel::host {

std::chrono::seconds UploadQueue::delayAfter(int failures) {
    std::chrono::seconds delay = firstRetry;
    // Failures 1, 2, 3 give 1, 2, 4 s; 9 gives 256 s and 10 reaches 512, cut to 300; zero or fewer
    // gives 1 s.
    for (int step = 1; step < failures && delay < longestRetry; ++step) delay *= 2;
    return std::min(delay, longestRetry);
}

void UploadQueue::setDue(std::uint64_t edit, Entry& entry, std::optional<TimePoint> due) {
    if (entry.due) dueOrder_.erase({*entry.due, edit});
    entry.due = due;
    if (due) dueOrder_.emplace(*due, edit);
}

// Creates the entry if needed and keeps its failures, so a later failure still backs off longer.
void UploadQueue::schedule(std::uint64_t edit, TimePoint now) { setDue(edit, entries_[edit], now); }

std::optional<std::uint64_t> UploadQueue::takeDue(TimePoint now) {
    if (dueOrder_.empty() || dueOrder_.begin()->first > now) return std::nullopt;
    const std::uint64_t edit = dueOrder_.begin()->second;
    // The entry stays, with its failures, until succeeded or forget.
    setDue(edit, entries_.at(edit), std::nullopt);
    return edit;
}

std::optional<UploadQueue::TimePoint> UploadQueue::nextDue() const {
    if (dueOrder_.empty()) return std::nullopt;
    return dueOrder_.begin()->first;
}

void UploadQueue::failed(std::uint64_t edit, TimePoint now) {
    Entry& entry = entries_[edit];
    ++entry.failures;
    setDue(edit, entry, now + delayAfter(entry.failures));
}

void UploadQueue::succeeded(std::uint64_t edit) {
    const auto found = entries_.find(edit);
    if (found == entries_.end()) return;
    // Still due means it was scheduled again while sending; only its failures are cleared.
    if (found->second.due) {
        found->second.failures = 0;
    } else {
        entries_.erase(found);
    }
}

void UploadQueue::retryWaiting(TimePoint now) {
    for (auto& [edit, entry] : entries_) {
        if (entry.due && *entry.due > now && entry.failures > 0) setDue(edit, entry, now);
    }
}

void UploadQueue::forget(std::uint64_t edit) {
    const auto found = entries_.find(edit);
    if (found == entries_.end()) return;
    setDue(edit, found->second, std::nullopt);
    entries_.erase(found);
}

bool UploadQueue::isDue(std::uint64_t edit) const {
    const auto found = entries_.find(edit);
    return found != entries_.end() && found->second.due.has_value();
}

}  // namespace orvel::host
