/*
 * Turns model values into the localized strings the settings tabs show. Each function picks a
 * localization key and, through formatted, fills its %@ slots in order with already formatted
 * arguments; none keeps state.
 */
#include "Orvel_Drive/views/settings/settings_texts.h"

#include <limits>
#include <string>
#include <variant>

#include "Orvel_Drive/views/components/byte_text.h"
#include "Orvel_Drive/views/components/relative_time.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "platform/text_format.h"
#include "shared/status/problem.h"

namespace orvel::app::settings {
namespace {

// Combines the lambdas in statusTitle into one visitor, so std::visit there needs a case for every
// Status alternative to compile.
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

QString formatted(std::string_view key, const std::vector<FormatArgument>& arguments) {
    return qText(formatText(localized(key), arguments));
}

}  // namespace

QString statusTitle(const Status& status) {
    return std::visit(Overloaded{
                          [](const StatusCase::UpToDate&) { return localizedText("status.upToDate"); },
                          [](const StatusCase::Transferring&) { return localizedText("menu.status.syncing"); },
                          [](const StatusCase::Problem& problem) { return qText(title(problem.problem)); },
                          [](const StatusCase::SignedOut&) { return localizedText("menu.status.signedOut"); },
                          [](const StatusCase::Paused&) { return localizedText("menu.status.paused"); },
                          [](const StatusCase::Offline&) { return localizedText("problem.offline"); },
                      },
                      status);
}

std::optional<QString> lastSyncText(const std::optional<Date>& lastSyncAt, Date now) {
    if (!lastSyncAt) return std::nullopt;
    return formatted("status.updated %@", {relativeTime(*lastSyncAt, now)});
}

std::int64_t freeBytes(const Usage& usage) noexcept {
    std::int64_t difference = 0;
    // Example: quota 10 GB and used 4 GB give 6 GB. A quota at the 64-bit maximum with used -1
    // overflows and returns that maximum.
    if (__builtin_sub_overflow(usage.quota, usage.used, &difference)) {
        // Only a negative `used` can overflow upwards, a negative quota downwards.
        return usage.used < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    // A used value above the quota, such as 12 of 10, gives -2 and so 0 free.
    return difference < 1 ? 0 : difference;
}

std::optional<UsageTexts> usageTexts(const std::optional<Usage>& usage) {
    // A quota of 0 or below means unknown, so both texts are dropped together.
    if (!usage || usage->quota < 1) return std::nullopt;
    return UsageTexts{
        formatted("usage.line %@ %@", {byteText(usage->used), byteText(usage->quota)}),
        formatted("usage.free %@", {byteText(freeBytes(*usage))}),
    };
}

QString versionLine(const Bundle& bundle) {
    // A missing build falls back to "0"; the app version is passed as the bundle returns it.
    return formatted("about.version %@ %@", {bundle.appVersion(), bundle.buildVersion().value_or("0")});
}

}  // namespace orvel::app::settings
