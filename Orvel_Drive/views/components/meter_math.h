#pragma once

#include <cstdint>
#include <optional>

// The arithmetic of meters and percentages, apart from any widget.
namespace orvel::app {

// A share held to 0…1; a share that is not a finite number counts as 0.
[[nodiscard]] double clampedFraction(double fraction) noexcept;

// The width of a meter's fill: the clamped share of `width`, never narrower
// than the bar is high, so an empty meter still shows a round dot.
[[nodiscard]] double meterFillWidth(double fraction, double width, double height) noexcept;

// fraction × 100 truncated toward zero, not held to 100 (usage over quota
// reads 150); a share that is not finite reads 0.
[[nodiscard]] std::int64_t truncatedPercent(double fraction) noexcept;

// fraction × 100 rounded half away from zero, not held to 100; a share that
// is not finite reads 0.
[[nodiscard]] std::int64_t roundedPercent(double fraction) noexcept;

// used ÷ quota; none when the quota is below one byte.
[[nodiscard]] std::optional<double> usageFraction(std::int64_t used, std::int64_t quota) noexcept;

}  // namespace orvel::app
