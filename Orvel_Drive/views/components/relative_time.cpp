/*
 * Turns the gap between two dates into a short localized past-tense text. Gaps under 45 seconds,
 * negative gaps and NaN give the table's just-now text. Otherwise the code picks the largest unit
 * the gap reaches, floors the count and has ICU's relative date formatter phrase it in the table's
 * language.
 */
#include "Orvel_Drive/views/components/relative_time.h"

#include <array>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace orvel::app {
namespace {

constexpr double justNowLimit = 45;

struct TimeUnit {
    double seconds;
    URelativeDateTimeUnit unit;
};

// Average lengths for the calendar units; the text only names a rough age.
constexpr std::array<TimeUnit, 7> timeUnits{{
    {365.25 * 86400, UDAT_REL_UNIT_YEAR},
    {365.25 * 86400 / 12, UDAT_REL_UNIT_MONTH},
    {7 * 86400, UDAT_REL_UNIT_WEEK},
    {86400, UDAT_REL_UNIT_DAY},
    {3600, UDAT_REL_UNIT_HOUR},
    {60, UDAT_REL_UNIT_MINUTE},
    {1, UDAT_REL_UNIT_SECOND},
}};

}  // namespace

std::string relativeTime(Date date, Date now, const LocalizationTable& table) {
    const double elapsed = secondsSince1970(now) - secondsSince1970(date);
    // Written so that NaN also reads "just now".
    if (!(elapsed >= justNowLimit)) return table.text("time.justNow");

    // Units run from largest to smallest, so the first one reached wins. For example, 5400 s
    // reaches the hour (3600) before the minute and reads as 1 hour, since 5400/3600 = 1.5 is
    // floored.
    const TimeUnit* chosen = &timeUnits.back();
    for (const TimeUnit& unit : timeUnits) {
        if (elapsed >= unit.seconds) {
            chosen = &unit;
            break;
        }
    }
    const double count = std::floor(elapsed / chosen->seconds);

    UErrorCode status = U_ZERO_ERROR;
    // An empty language falls back to English.
    const icu::Locale locale(table.language().empty() ? "en" : table.language().c_str());
    const icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE,
                                                   status);
    icu::UnicodeString text;
    // The count is negated so that ICU words it as past, not future.
    formatter.formatNumeric(-count, chosen->unit, text, status);
    // Any failure in the locale, the formatter or the formatting falls back to the just-now text.
    if (U_FAILURE(status)) return table.text("time.justNow");
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string relativeTime(Date date, Date now) { return relativeTime(date, now, LocalizationTable::current()); }

}  // namespace orvel::app
