#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace orvel::host {

// Which local edits are due to be sent, and when a failed one is tried
// again: 1 s after its first failure, doubling up to 5 minutes. Edits are
// named by a number of the caller's. The time is always passed in, so the
// schedule runs on any clock. Not thread-safe: its owner locks.
class UploadQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr std::chrono::seconds firstRetry{1};
    static constexpr std::chrono::seconds longestRetry{300};

    // How long after its `failures`-th failure in a row an edit is tried again.
    [[nodiscard]] static std::chrono::seconds delayAfter(int failures);

    // Due now (also while an earlier failure waits: there is something new to send).
    void schedule(std::uint64_t edit, TimePoint now);
    // The earliest due edit, which stops being due until it is scheduled again.
    [[nodiscard]] std::optional<std::uint64_t> takeDue(TimePoint now);
    // When the next edit is due; none when nothing is.
    [[nodiscard]] std::optional<TimePoint> nextDue() const;
    // The send failed: due again after the back-off.
    void failed(std::uint64_t edit, TimePoint now);
    // The send went through: failures are forgotten; the edit stays due when
    // it was scheduled again meanwhile.
    void succeeded(std::uint64_t edit);
    // Every edit waiting out a back-off is due at `now` (the service answers again).
    void retryWaiting(TimePoint now);
    // Nothing more to send for the edit.
    void forget(std::uint64_t edit);
    [[nodiscard]] bool isDue(std::uint64_t edit) const;

private:
    struct Entry {
        std::optional<TimePoint> due;
        int failures = 0;
    };
    // Requires `edit` in entries_: its due time in the order too.
    void setDue(std::uint64_t edit, Entry& entry, std::optional<TimePoint> due);

    std::map<std::uint64_t, Entry> entries_;
    // The due edits, earliest first (ties in the order of their numbers).
    std::set<std::pair<TimePoint, std::uint64_t>> dueOrder_;
};

}  // namespace orvel::host
