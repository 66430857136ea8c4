#pragma once

#include <optional>
#include <string>

#include "Orvel_Drive/views/popover/tint.h"
#include "core/model/service_records.h"
#include "platform/localization.h"

// Tests: tests/Orvel_Drive/views/popover/presentation_test.cpp.
namespace orvel::app {

// The footer's storage line, percentage and meter.
struct UsagePresentation {
    std::string line;     // "1 GB of 15 GB"
    std::string percent;  // "7%"; not held to 100
    double fraction = 0;  // used ÷ quota, may exceed 1
    Tint tint = Tint::accent;

    bool operator==(const UsagePresentation&) const = default;
};

// None without usage or with a quota below one byte (the footer then leaves
// the usage block out). The meter turns to the error tint above 90 %.
[[nodiscard]] std::optional<UsagePresentation> usagePresentation(const std::optional<Usage>& usage,
                                                                 const LocalizationTable& table);

}  // namespace orvel::app
