#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model_types.h"
#include "common/time/date.h"
#include "core/model/service_records.h"
#include "core/model/space.h"
#include "core/recents/recent_entry.h"

namespace orvel::app {

// What the windows see of the application model: its state, the actions
// behind their controls, and `changed()` after every assignment. The views
// hold this rather than the model so that their tests run on a fake that
// records the actions.
class AppModelInterface : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual Phase phase() const = 0;
    [[nodiscard]] virtual const std::optional<std::string>& email() const = 0;
    [[nodiscard]] virtual const Status& status() const = 0;
    [[nodiscard]] virtual const std::vector<RecentEntry>& recents() const = 0;
    [[nodiscard]] virtual const std::vector<Banner>& banners() const = 0;
    [[nodiscard]] virtual const std::optional<Usage>& usage() const = 0;
    [[nodiscard]] virtual const std::map<Space, std::int64_t>& counts() const = 0;
    [[nodiscard]] virtual const std::optional<std::string>& signInError() const = 0;
    [[nodiscard]] virtual bool launchesAtLogin() const = 0;
    // The shared paused flag as last read.
    [[nodiscard]] virtual bool paused() const = 0;
    // The last sync time stored in the shared status, as last read; kept
    // whatever the status (paused, offline, a problem, a transfer).
    [[nodiscard]] virtual const std::optional<Date>& lastSyncAt() const = 0;

    virtual void signIn() = 0;
    virtual void cancelSignIn() = 0;
    // Opens the running sign-in's authorization page again; nothing without one.
    virtual void reopenSignInPage() = 0;
    virtual void confirmSignOut() = 0;
    virtual void togglePause() = 0;
    virtual void syncNow() = 0;
    virtual void openInFinder() = 0;
    // The drive's web page in the default browser.
    virtual void openWeb() = 0;
    virtual void open(const RecentEntry& entry) = 0;
    virtual void reveal(const RecentEntry& entry) = 0;
    virtual void dismiss(const Banner& banner) = 0;
    virtual void refreshUsage(bool force) = 0;
    virtual void setLaunchesAtLogin(bool enabled) = 0;
    virtual void openExtensionSettings() = 0;
    virtual void openNotificationSettings() = 0;

signals:
    void changed();
};

}  // namespace orvel::app
