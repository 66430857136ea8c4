#pragma once

#include <string>

#include "common/time/date.h"
#include "platform/localization.h"

namespace orvel::app {

// How long ago `date` was, seen from `now`: the "time.justNow" text for less
// than 45 seconds (and for dates after `now`), otherwise a short relative
// text in the table's language ("5 min. ago", "5 мин. назад") in the largest
// unit that fits, from seconds to years.
[[nodiscard]] std::string relativeTime(Date date, Date now, const LocalizationTable& table);

// The same in the current table.
[[nodiscard]] std::string relativeTime(Date date, Date now);

}  // namespace orvel::app
