#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace orvel::host {

// When a whole file that changes in streams (the table, the path map) is
// written again: not before nine times its last write's duration has passed
// since that write ended, and not more than once a second, so that writing
// takes at most a tenth of the time however large the file grows.
class SavePacing {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr std::chrono::seconds shortestPause{1};
    static constexpr int pauseFactor = 9;

    [[nodiscard]] bool isDue(TimePoint now) const { return !next_ || now >= *next_; }
    // A write ran from `started` to `ended`.
    void wrote(TimePoint started, TimePoint ended) {
        const auto pause =
            std::max<std::chrono::steady_clock::duration>(shortestPause, (ended - started) * pauseFactor);
        next_ = ended + pause;
    }

private:
    std::optional<TimePoint> next_;
};

}  // namespace orvel::host
