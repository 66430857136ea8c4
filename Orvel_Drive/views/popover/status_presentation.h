#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Orvel_Drive/model/app_model_types.h"
#include "Orvel_Drive/views/popover/tint.h"
#include "common/time/date.h"
#include "platform/localization.h"

// Tests: tests/Orvel_Drive/views/popover/presentation_test.cpp.
namespace orvel::app {

// What the status card shows for a sync status.
struct StatusPresentation {
    std::string symbol;
    Tint tint = Tint::gray;
    std::string title;
    std::optional<std::string> detail;
    std::optional<double> progress;  // the transfer's share, while transferring

    bool operator==(const StatusPresentation&) const = default;
};

// The status card's symbol, tint and texts for `status`, with ages measured
// from `now` and texts from `table`.
[[nodiscard]] StatusPresentation statusPresentation(const Status& status, Date now, const LocalizationTable& table);

// The file being worked on, counted from 1 and never above the total (a
// filesDone at the integer maximum does not overflow).
[[nodiscard]] std::int64_t currentFileNumber(const Transfer& transfer) noexcept;

}  // namespace orvel::app
