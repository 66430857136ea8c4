#pragma once

#include <cmath>
#include <limits>

// Double → integer conversions that cannot overflow: a value out of range is
// undefined behaviour in C++, and service numbers (usage over quota, huge
// byte counts) or NaN fractions reach these conversions.
namespace orvel::app {

// `value` rounded half away from zero, held to the range of T; NaN gives 0.
template <typename T>
[[nodiscard]] T clampedRound(double value) noexcept {
    static_assert(std::numeric_limits<T>::is_signed && std::numeric_limits<T>::is_integer);
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // -2^digits is exact as a double, and 2^digits is the first value above T's range.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double beyond = -lowest;
    if (rounded <= lowest) return std::numeric_limits<T>::lowest();
    if (rounded >= beyond) return std::numeric_limits<T>::max();
    return static_cast<T>(rounded);
}

// `value` truncated toward zero, held to the range of T; NaN gives 0.
template <typename T>
[[nodiscard]] T clampedTruncate(double value) noexcept {
    return std::isnan(value) ? T{0} : clampedRound<T>(std::trunc(value));
}

[[nodiscard]] inline int clampedInt(double value) noexcept { return clampedRound<int>(value); }

}  // namespace orvel::app
