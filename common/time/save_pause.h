#pragma once

#include <algorithm>
#include <chrono>

namespace orvel {

// When a whole file that changes in streams (the item index, the mount's
// table) may be written again after a write that ran from `started` to
// `ended`: nine times that write's duration later, and never sooner than a
// second, so that writing takes at most a tenth of the time however large
// the file grows.
[[nodiscard]] inline std::chrono::steady_clock::time_point nextSaveAfter(std::chrono::steady_clock::time_point started,
                                                                         std::chrono::steady_clock::time_point ended) {
    constexpr int pauseToSaveRatio = 9;
    constexpr std::chrono::seconds shortestPause{1};
    return ended + std::max<std::chrono::steady_clock::duration>(shortestPause, (ended - started) * pauseToSaveRatio);
}

}  // namespace orvel
