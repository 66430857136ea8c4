#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Orvel_Drive/model/app_model_types.h"
#include "Orvel_Drive/model/model_observer.h"
#include "Orvel_Drive/notifications/notification_center.h"
#include "common/time/clock.h"
#include "platform/localization.h"
#include "platform/preferences.h"

namespace orvel::app {

// Decides which changes deserve a notification (a problem that needs a plan
// or more space, the first sync after installation, each new conflict copy),
// posts them, and runs the callback a clicked notification asks for.
//
// It installs itself as the centre's action handler and removes itself when
// destroyed, so it is neither copied nor moved.
class Notifier final : public ModelObserver {
public:
    enum class Kind { firstSync, conflict, quota };
    static constexpr std::array<Kind, 3> allKinds{Kind::firstSync, Kind::conflict, Kind::quota};

    // "firstSync", "conflict", "quota".
    [[nodiscard]] static std::string_view rawValue(Kind kind) noexcept;
    [[nodiscard]] static std::optional<Kind> kindFromRawValue(std::string_view text) noexcept;
    // "notify." + the raw value: the switch of the kind in the standard
    // preferences.
    [[nodiscard]] static std::string preferenceKey(Kind kind);
    // Set once the first-sync rule has fired; never cleared.
    static constexpr std::string_view firstSyncDoneKey = "notify.firstSync.done";

    // The defaults of the switches, by preference key, in kind order: every
    // switch is on until the user turns it off. The preferences store keeps
    // no registered defaults, so readers (this class and the settings views)
    // apply these when a key is absent or not a Boolean.
    [[nodiscard]] static std::vector<std::pair<std::string, bool>> registeredDefaults();
    // The switch of `kind` in `standard`, its default when not stored.
    [[nodiscard]] static bool switchValue(const Preferences& standard, Kind kind);

    // Runs a job off the GUI thread, after the local-file jobs asked for before it.
    using Background = std::function<void(std::function<void()> job)>;

    // `standard`: the application's own preferences (none: every switch on,
    // first sync remembered only while this object lives); `texts`: the
    // titles and bodies; `now`: the wall clock; `background`: where the
    // preferences are written (a locked, synced write that the GUI thread
    // must not wait for); none writes at once.
    Notifier(std::optional<Preferences> standard, LocalizationTable texts, std::shared_ptr<NotificationCenter> center,
             Clock now = systemNow, Background background = {});
    ~Notifier() override;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    std::function<void()> onOpenFinder;
    std::function<void(const std::string& identifier)> onReveal;
    std::function<void()> onOpenPlans;

    void statusChanged(const Status& from, const Status& to) override;
    void conflictsAppeared(const std::vector<RecentEntry>& old, const std::vector<RecentEntry>& now) override;
    // The click of a notification: "finder", "plans" or "reveal:" + an item id.
    void handle(std::string_view action) const;

    // Whether the switch of `kind` is on.
    [[nodiscard]] bool isEnabled(Kind kind) const;

private:
    void problemAppeared(const Status& from, const Status& to, orvel::Problem problem);
    void syncFinished(Date lastSyncAt);
    [[nodiscard]] bool firstSyncDone() const;
    void rememberFirstSync();
    void post(Notification notification) const;

    std::optional<Preferences> standard_;
    LocalizationTable texts_;
    std::shared_ptr<NotificationCenter> center_;
    Clock now_;
    Background background_;
    // Stands in for the stored flag when there are no preferences or they
    // cannot be written, so the rule still fires at most once per run.
    bool firstSyncDoneHere_ = false;
};

}  // namespace orvel::app
