#pragma once

#include <chrono>
#include <cstdint>

namespace orvel {

// An instant as seconds since 1970-01-01 00:00 UTC, fractions kept.
using Date = std::chrono::sys_time<std::chrono::duration<double>>;

[[nodiscard]] constexpr Date dateFromEpochMilliseconds(std::int64_t milliseconds) noexcept {
    return Date(std::chrono::duration<double>(static_cast<double>(milliseconds) / 1000.0));
}

[[nodiscard]] constexpr double secondsSince1970(Date date) noexcept { return date.time_since_epoch().count(); }

}  // namespace orvel
