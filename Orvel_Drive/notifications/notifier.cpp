#include "Orvel_Drive/notifications/notifier.h"

// Not built yet: no notification is posted and clicks do nothing.
namespace orvel::app {

std::string_view Notifier::rawValue(Kind kind) noexcept {
    switch (kind) {
        case Kind::firstSync: return "firstSync";
        case Kind::conflict: return "conflict";
        case Kind::quota: return "quota";
    }
    return "";
}

std::optional<Notifier::Kind> Notifier::kindFromRawValue(std::string_view text) noexcept {
    for (Kind kind : {Kind::firstSync, Kind::conflict, Kind::quota}) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

std::string Notifier::preferenceKey(Kind kind) { return "notify." + std::string(rawValue(kind)); }

Notifier::Notifier(std::optional<Preferences> standard, LocalizationTable texts,
                   std::shared_ptr<NotificationCenter> center, Clock now)
    : standard_(std::move(standard)), texts_(std::move(texts)), center_(std::move(center)), now_(std::move(now)) {}

void Notifier::statusChanged(const Status&, const Status&) {}

void Notifier::conflictsAppeared(const std::vector<RecentEntry>&, const std::vector<RecentEntry>&) {}

void Notifier::handle(std::string_view) const {}

bool Notifier::isEnabled(Kind kind) const {
    if (!standard_) return true;
    return standard_->boolean(preferenceKey(kind)).value_or(true);
}

}  // namespace orvel::app
