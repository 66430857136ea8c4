/*
 * Plain arithmetic for meters and percentages that checks each double for NaN and infinity before
 * using it.
 */
#include "Orvel_Drive/views/components/meter_math.h"

#include <algorithm>
#include <cmath>

#include "Orvel_Drive/views/components/clamped.h"

namespace orvel::app {

double clampedFraction(double fraction) noexcept {
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

double meterFillWidth(double fraction, double width, double height) noexcept {
    // A fraction of 0 on a bar 200 wide and 6 high gives 6, a dot.
    return std::max(width * clampedFraction(fraction), height);
}

std::int64_t truncatedPercent(double fraction) noexcept {
    // clampedTruncate would hold infinity to the largest value; this check makes it read 0.
    return std::isfinite(fraction) ? clampedTruncate<std::int64_t>(fraction * 100) : 0;
}

std::int64_t roundedPercent(double fraction) noexcept {
    return std::isfinite(fraction) ? clampedRound<std::int64_t>(fraction * 100) : 0;
}

std::optional<double> usageFraction(std::int64_t used, std::int64_t quota) noexcept {
    // A zero or negative quota gives no fraction, never a division by zero.
    if (quota < 1) return std::nullopt;
    return static_cast<double>(used) / static_cast<double>(quota);
}

}  // namespace orvel::app
