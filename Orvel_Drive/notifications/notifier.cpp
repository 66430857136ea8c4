/*
 * Maps model changes to user notifications and clicks back to callbacks. The model calls
 * statusChanged and conflictsAppeared; each rule checks its kind's switch through isEnabled,
 * builds a Notification from localized texts and hands it to the centre via post. The constructor
 * makes handle the centre's click handler, and the destructor removes it. The first-sync rule
 * keeps shared state: an in-memory flag plus a stored preference, written on the background runner
 * when one is given.
 */
#include "Orvel_Drive/notifications/notifier.h"

#include <chrono>
#include <set>

#include "platform/text_format.h"

namespace orvel::app {

namespace {

// How recent a sync must be to count as the first one: an old last-sync time
// read at start belongs to an earlier installation or session.
constexpr std::chrono::duration<double> firstSyncWindow{600};

constexpr std::string_view revealPrefix = "reveal:";

}  // namespace

// The switch covers every kind; the trailing return is only reached for a value outside the enum.
std::string_view Notifier::rawValue(Kind kind) noexcept {
    switch (kind) {
        case Kind::firstSync: return "firstSync";
        case Kind::conflict: return "conflict";
        case Kind::quota: return "quota";
    }
    return "";
}

std::optional<Notifier::Kind> Notifier::kindFromRawValue(std::string_view text) noexcept {
    for (Kind kind : allKinds) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

std::string Notifier::preferenceKey(Kind kind) { return "notify." + std::string(rawValue(kind)); }

std::vector<std::pair<std::string, bool>> Notifier::registeredDefaults() {
    std::vector<std::pair<std::string, bool>> defaults;
    for (Kind kind : allKinds) defaults.emplace_back(preferenceKey(kind), true);
    return defaults;
}

// A stored Boolean wins; otherwise the registered default applies, which is true for every kind.
bool Notifier::switchValue(const Preferences& standard, Kind kind) {
    const std::string key = preferenceKey(kind);
    if (std::optional<bool> stored = standard.boolean(key)) return *stored;
    for (const auto& [defaultKey, value] : registeredDefaults()) {
        if (defaultKey == key) return value;
    }
    return true;
}

Notifier::Notifier(std::optional<Preferences> standard, LocalizationTable texts,
                   std::shared_ptr<NotificationCenter> center, Clock now, Background background)
    : standard_(std::move(standard)), texts_(std::move(texts)), center_(std::move(center)), now_(std::move(now)),
      background_(std::move(background)) {
    if (center_) center_->setActionHandler([this](const std::string& action) { handle(action); });
}

Notifier::~Notifier() {
    if (center_) center_->setActionHandler(nullptr);
}

bool Notifier::isEnabled(Kind kind) const {
    if (!standard_) return true;
    return switchValue(*standard_, kind);
}

// Only the plan and quota problems notify, and both share the quota switch; other problems and
// other status cases are ignored.
void Notifier::statusChanged(const Status& from, const Status& to) {
    if (const auto* problem = std::get_if<StatusCase::Problem>(&to)) {
        if (problem->problem == orvel::Problem::planRequired || problem->problem == orvel::Problem::quota) {
            problemAppeared(from, to, problem->problem);
        }
    } else if (const auto* upToDate = std::get_if<StatusCase::UpToDate>(&to)) {
        if (upToDate->lastSyncAt) syncFinished(*upToDate->lastSyncAt);
    }
}

void Notifier::problemAppeared(const Status& from, const Status& to, orvel::Problem problem) {
    // An unchanged status would repeat the same notification. The fixed request ids "plan" and
    // "quota" make a new post replace the earlier one.
    if (from == to || !isEnabled(Kind::quota)) return;
    const bool planRequired = problem == orvel::Problem::planRequired;
    post(Notification{
        .title = texts_.text(planRequired ? "problem.planRequired" : "problem.quota"),
        .body = texts_.text(planRequired ? "notify.plan.body" : "notify.quota.body"),
        .action = "plans",
        .thread = "quota",
        .requestID = planRequired ? "plan" : "quota",
    });
}

// With a 600-second window, a sync 599 s ago gives -599 > -600 and notifies; one 600 s ago gives
// -600 > -600, false, and returns.
void Notifier::syncFinished(Date lastSyncAt) {
    if (firstSyncDone()) return;
    // Strictly less than the window ago; a time in the future counts as recent.
    if (!(lastSyncAt - now_() > -firstSyncWindow)) return;
    // Remembered even with the switch off, so turning it on later brings no
    // late notification.
    rememberFirstSync();
    if (!isEnabled(Kind::firstSync)) return;
    post(Notification{
        .title = texts_.text("notify.firstSync.title"),
        .body = texts_.text("notify.firstSync.body"),
        .action = "finder",
        .thread = "firstSync",
        .requestID = "firstSync",
    });
}

bool Notifier::firstSyncDone() const {
    // The in-memory flag is checked first, so a failed or still pending write cannot let the rule
    // fire twice in one run. A missing stored flag counts as not done.
    if (firstSyncDoneHere_) return true;
    return standard_ && standard_->boolean(firstSyncDoneKey).value_or(false);
}

void Notifier::rememberFirstSync() {
    firstSyncDoneHere_ = true;
    if (!standard_) return;
    // The job captures its own Preferences object, so it does not reach back into this Notifier.
    // Only PreferencesError is swallowed.
    auto write = [standard = *standard_] {
        try {
            standard.setBool(firstSyncDoneKey, true);
        } catch (const PreferencesError&) {
            // Nothing is shown for it; the flag above keeps this run from repeating.
        }
    };
    if (background_) {
        background_(std::move(write));
    } else {
        write();
    }
}

void Notifier::conflictsAppeared(const std::vector<RecentEntry>& old, const std::vector<RecentEntry>& now) {
    // The first load (after start, after sign-in, after an empty list) only
    // shows what is already there.
    if (old.empty()) return;
    // The ids of the old list. Only conflict entries whose id was absent before are new.
    std::set<std::string, std::less<>> known;
    for (const RecentEntry& entry : old) known.insert(entry.id);
    for (const RecentEntry& entry : now) {
        if (!entry.isConflict || known.contains(entry.id)) continue;
        // Read for each entry, so a switch turned off meanwhile applies at once.
        if (!isEnabled(Kind::conflict)) return;
        // Each conflict gets its own request id, so several new ones show side by side, and
        // "reveal:" plus the id sends the click to onReveal.
        post(Notification{
            .title = texts_.text("notify.conflict.title"),
            .body = formatText(texts_.text("notify.conflict.body %@"), {entry.name}),
            .action = std::string(revealPrefix) + entry.id,
            .thread = "conflict",
            .requestID = "conflict." + entry.id,
        });
    }
}

void Notifier::post(Notification notification) const {
    // With no centre, the notification is silently dropped.
    if (center_) center_->post(notification);
}

// For example, "reveal:abc" calls onReveal("abc"). Unknown actions and unset callbacks do nothing.
void Notifier::handle(std::string_view action) const {
    if (action == "finder") {
        if (onOpenFinder) onOpenFinder();
    } else if (action == "plans") {
        if (onOpenPlans) onOpenPlans();
    } else if (action.starts_with(revealPrefix)) {
        if (onReveal) onReveal(std::string(action.substr(revealPrefix.size())));
    }
}

}  // namespace orvel::app
