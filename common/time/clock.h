#pragma once

#include <chrono>
#include <functional>

#include "common/time/date.h"

namespace orvel {

// A time source that may be called from any thread; tests pass a fixed one.
using Clock = std::function<Date()>;

[[nodiscard]] inline Date systemNow() {
    return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

}  // namespace orvel
