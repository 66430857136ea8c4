#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Orvel_Drive/model/app_model_types.h"
#include "common/time/date.h"
#include "core/model/service_records.h"
#include "platform/bundle.h"

// What the settings tabs write, as functions of the model's values.
namespace orvel::app::settings {

// The title of the sync status row.
[[nodiscard]] QString statusTitle(const Status& status);

// "Updated 5 min. ago" for the last sync; none without one.
[[nodiscard]] std::optional<QString> lastSyncText(const std::optional<Date>& lastSyncAt, Date now);

// quota − used, 0 when that is below one byte; a difference beyond the
// 64-bit range is held to it rather than overflowing.
[[nodiscard]] std::int64_t freeBytes(const Usage& usage) noexcept;

// "5 GB of 10 GB used" and "5 GB free"; none when the quota is unknown
// (below one byte) and the tab shows "usage unknown" instead.
struct UsageTexts {
    QString line;
    QString free;
};
[[nodiscard]] std::optional<UsageTexts> usageTexts(const std::optional<Usage>& usage);

// "Version 1.2 (45)": the short version and the build, "0" for either
// when the bundle does not hold it as text.
[[nodiscard]] QString versionLine(const Bundle& bundle);

}  // namespace orvel::app::settings
