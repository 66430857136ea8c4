#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "Orvel_Drive/desktop/alerts.h"
#include "Orvel_Drive/desktop/login_item.h"
#include "Orvel_Drive/desktop/wake_watcher.h"
#include "Orvel_Drive/desktop/workspace.h"
#include "Orvel_Drive/model/sign_in_attempt.h"
#include "Orvel_Drive/mount/mount_launcher.h"
#include "Orvel_Drive/notifications/notifier.h"
#include "common/http/http_types.h"
#include "common/http/url.h"
#include "common/time/clock.h"
#include "core/auth/refresh_lock.h"
#include "core/auth/token_storage.h"
#include "platform/fileprovider/domain_registry.h"
#include "platform/localization.h"
#include "shared/status/shared_state.h"

namespace orvel::app {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// Everything the model reaches outside itself. The application fills it with
// the real keychain, domain registry, transport and desktop; tests with fakes.
struct AppModelDependencies {
    // The token item both programs share.
    std::shared_ptr<TokenStorage> storage;
    // The domains of this user (over the application-group container).
    std::shared_ptr<const fp::DomainRegistry> domains;
    // The status shared with the extension.
    SharedState shared{std::optional<Preferences>{}};
    // The service, also the OAuth issuer.
    URL baseURL;
    // One new transport per call; the drive API keeps the first it gets.
    std::function<std::shared_ptr<HTTPTransport>()> makeTransport;
    std::filesystem::path indexFile;
    std::filesystem::path refreshLockFile;
    // How long sign-out waits for a token refresh in flight before deleting anyway.
    RefreshLock::Seconds signOutLockTimeout{10};
    LocalizationTable texts;
    std::shared_ptr<Notifier> notifier;
    SignInAttemptFactory makeSignIn;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<LoginItem> loginItem;
    std::shared_ptr<WakeWatcher> wakeWatcher;
    std::shared_ptr<Alerts> alerts;
    // Dates the conflict banners' cut-off.
    Clock wallClock = systemNow;
    // Spaces the usage fetches; a wall clock set back must not stop them.
    SteadyClock steadyClock = [] { return std::chrono::steady_clock::now(); };
    std::chrono::milliseconds slowInterval{30'000};
    std::chrono::milliseconds fastInterval{1'000};
    // Starts the system's side that shows the drive as a folder; none: the
    // drive is not mounted.
    std::shared_ptr<MountLauncher> mountLauncher;
    std::filesystem::path mountPoint;
};

}  // namespace orvel::app
