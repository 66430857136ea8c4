#include "fileprovider/host/mount/upload_queue.h"

#include <algorithm>

namespace orvel::host {

std::chrono::seconds UploadQueue::delayAfter(int failures) {
    std::chrono::seconds delay = firstRetry;
    for (int step = 1; step < failures && delay < longestRetry; ++step) delay *= 2;
    return std::min(delay, longestRetry);
}

void UploadQueue::schedule(std::uint64_t edit, TimePoint now) { entries_[edit].due = now; }

std::optional<std::uint64_t> UploadQueue::takeDue(TimePoint now) {
    auto earliest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!entry->second.due || *entry->second.due > now) continue;
        if (earliest == entries_.end() || *entry->second.due < *earliest->second.due) earliest = entry;
    }
    if (earliest == entries_.end()) return std::nullopt;
    earliest->second.due.reset();
    return earliest->first;
}

std::optional<UploadQueue::TimePoint> UploadQueue::nextDue() const {
    std::optional<TimePoint> next;
    for (const auto& [edit, entry] : entries_) {
        if (entry.due && (!next || *entry.due < *next)) next = entry.due;
    }
    return next;
}

void UploadQueue::failed(std::uint64_t edit, TimePoint now) {
    Entry& entry = entries_[edit];
    ++entry.failures;
    entry.due = now + delayAfter(entry.failures);
}

void UploadQueue::succeeded(std::uint64_t edit) {
    const auto found = entries_.find(edit);
    if (found == entries_.end()) return;
    if (found->second.due) {
        found->second.failures = 0;
    } else {
        entries_.erase(found);
    }
}

void UploadQueue::retryWaiting(TimePoint now) {
    for (auto& [edit, entry] : entries_) {
        if (entry.due && *entry.due > now && entry.failures > 0) entry.due = now;
    }
}

void UploadQueue::forget(std::uint64_t edit) { entries_.erase(edit); }

bool UploadQueue::isDue(std::uint64_t edit) const {
    const auto found = entries_.find(edit);
    return found != entries_.end() && found->second.due.has_value();
}

}  // namespace orvel::host
