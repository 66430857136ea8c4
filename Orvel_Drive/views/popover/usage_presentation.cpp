/*
 * Builds the footer's usage texts and meter values from the account's usage, or none.
 */
#include "Orvel_Drive/views/popover/usage_presentation.h"

#include "Orvel_Drive/views/components/byte_text.h"
#include "Orvel_Drive/views/components/meter_math.h"
#include "platform/text_format.h"

namespace orvel::app {

std::optional<UsagePresentation> usagePresentation(const std::optional<Usage>& usage, const LocalizationTable& table) {
    if (!usage) return std::nullopt;
    const std::optional<double> fraction = usageFraction(usage->used, usage->quota);
    // A usage whose fraction cannot be computed also gives none.
    if (!fraction) return std::nullopt;
    // The error tint starts strictly above 0.9: a fraction of exactly 0.9 keeps the accent tint,
    // while 0.95 takes the error tint.
    return UsagePresentation{
        .line =
            formatText(table.text("usage.line %@ %@"), {byteText(usage->used, table), byteText(usage->quota, table)}),
        .percent = formatText(table.text("%lld%"), {roundedPercent(*fraction)}),
        .fraction = *fraction,
        .tint = *fraction > 0.9 ? Tint::error : Tint::accent,
    };
}

}  // namespace orvel::app
