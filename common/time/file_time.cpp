/*
 * Converts between stat timespecs and Date seconds held as doubles.
 */
#include "common/time/file_time.h"

#include <cmath>

namespace orvel {

Date dateOf(const timespec& time) noexcept {
    return Date(
        std::chrono::duration<double>(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9));
}

timespec fileTimeOf(Date date) noexcept {
    const double seconds = secondsSince1970(date);
    const double whole = std::floor(seconds);
    // -1.25 s floors to -2 with fraction 0.75, giving {-2, 750000000}; 1.9999999999 rounds to 1e9
    // ns, which is carried below into {2, 0}.
    long nanoseconds = std::lround((seconds - whole) * 1e9);
    auto second = static_cast<time_t>(whole);
    // Rounding may reach the next second.
    if (nanoseconds >= 1'000'000'000) {
        nanoseconds -= 1'000'000'000;
        ++second;
    }
    return timespec{second, nanoseconds};
}

}  // namespace orvel
