#pragma once

#include <ctime>

#include "common/time/date.h"

namespace orvel {

// The instant of a file's time as stat gives it (st_mtim and the like).
[[nodiscard]] Date dateOf(const timespec& time) noexcept;
// The file time of an instant: whole seconds, and nanoseconds from 0 to
// 999,999,999 (before 1970 too, as the kernel keeps them).
[[nodiscard]] timespec fileTimeOf(Date date) noexcept;

}  // namespace orvel
