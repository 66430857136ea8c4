#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model_dependencies.h"
#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/model/app_model_types.h"
#include "Orvel_Drive/model/index_summary_cache.h"
#include "Orvel_Drive/model/model_worker.h"
#include "Orvel_Drive/model/status_rules.h"
#include "Orvel_Drive/model/workers.h"
#include "core/model/service_records.h"
#include "core/model/space.h"
#include "core/recents/recent_entry.h"

namespace orvel::app {

// The application's one observable state: the account, the sync status, the
// banners, recent files, counts and storage use, and the actions that change
// the account, the domain and the desktop around it.
//
// Lives on the GUI thread and is used only there. Every keychain, network,
// lock-file, preferences-file, domain and index-file call runs on a worker
// (the steps of ModelWorker) and its result comes back as a queued call;
// results of an earlier session (before the last sign-in or sign-out) are
// dropped. Local file work runs on one worker in the order it was asked for;
// network and the browser sign-in run beside it. `changed()` follows every
// assignment, even of an equal value.
class AppModel final : public AppModelInterface {
    Q_OBJECT

public:
    explicit AppModel(AppModelDependencies dependencies, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    [[nodiscard]] Phase phase() const override { return phase_; }
    [[nodiscard]] const std::optional<std::string>& email() const override { return email_; }
    [[nodiscard]] const Status& status() const override { return status_; }
    [[nodiscard]] const std::vector<RecentEntry>& recents() const override { return recents_; }
    [[nodiscard]] const std::vector<Banner>& banners() const override { return banners_; }
    [[nodiscard]] const std::optional<Usage>& usage() const override { return usage_; }
    [[nodiscard]] const std::map<Space, std::int64_t>& counts() const override { return counts_; }
    [[nodiscard]] const std::optional<std::string>& signInError() const override { return signInError_; }
    [[nodiscard]] bool launchesAtLogin() const override { return launchesAtLogin_; }
    [[nodiscard]] bool paused() const override { return paused_; }
    [[nodiscard]] const std::optional<Date>& lastSyncAt() const override { return lastSyncAt_; }
    [[nodiscard]] bool popoverVisible() const { return popoverVisible_; }
    // Why the drive's folder was not mounted at the last attempt; none when
    // it was (or no attempt was made).
    [[nodiscard]] const std::optional<MountProblem>& mountProblem() const { return mountProblem_; }
    // Showing the popover refreshes status, recents and usage.
    void setPopoverVisible(bool visible);

    // Opens our own settings window on its sync tab; set by the application.
    std::function<void()> showSyncSettings;

    // Loads the sign-in state, then starts the timers and the wake ticks and
    // refreshes once. `accountKnown` runs once the phase says what is stored.
    // Called once.
    void start(std::function<void()> accountKnown = {});
    // The sync kick: timers, wake, sign-in, resume and the sync-now buttons.
    void tick();
    // The one-second refresh: only while the popover shows or a transfer runs.
    void fastTick();
    void refreshStatus();
    void refreshRecents();
    // At most every 300 seconds unless `force`.
    void refreshUsage(bool force) override;
    // Hides the banner and every later one with its id until the program ends.
    void dismiss(const Banner& banner) override;
    [[nodiscard]] std::vector<std::string> conflictLabels() const;

    // Actions.
    void signIn() override;
    void cancelSignIn() override;
    void reopenSignInPage() override;
    void confirmSignOut() override;
    void signOut();
    void togglePause() override;
    void syncNow() override;
    void openInFinder() override;
    void openWeb() override;
    void open(const RecentEntry& entry) override;
    void reveal(const RecentEntry& entry) override;
    void reveal(const std::string& identifier);
    // `done` gets the item's path under the domain's folder, or none.
    void userVisibleURL(const std::string& identifier, std::function<void(std::optional<std::filesystem::path>)> done);
    void setLaunchesAtLogin(bool enabled) override;
    void openExtensionSettings() override;
    void openNotificationSettings() override;

    // Work handed to a worker whose result has not come back yet; zero when
    // the model is settled. Tests wait for it.
    [[nodiscard]] int backgroundJobs() const { return workers_->pending(); }

private:
    struct SignInOutcome;
    struct UsageOutcome;
    struct SignOutOutcome;

    // Runs `work` on the local-file worker (or beside it, for the index file
    // and the network)
    // and `then` with its result back on the GUI thread while the model lives.
    template <typename Work, typename Then>
    void runLocal(Work work, Then then) {
        assertOnGUIThread();
        workers_->runLocal(*this, std::move(work), std::move(then));
    }
    template <typename Work, typename Then>
    void runIndexRead(Work work, Then then) {
        assertOnGUIThread();
        workers_->runIndexRead(*this, std::move(work), std::move(then));
    }
    template <typename Work, typename Then>
    void runNetwork(Work work, Then then) {
        assertOnGUIThread();
        workers_->runNetwork(*this, std::move(work), std::move(then));
    }

    template <typename Value>
    void assign(Value& field, Value value);
    void assertOnGUIThread() const;

    void applyShared(const SharedSnapshot& snapshot);
    void showIndexSummary(const IndexSummary& summary, std::optional<Problem> problem);
    // Stores the e-mail in the shared status, for the next start.
    void rememberEmail(const std::string& email);
    void finishSignIn(std::shared_ptr<SignInAttempt> attempt, std::shared_ptr<SignInOutcome> outcome);
    void revoke(const Tokens& tokens);
    // Opens the item with the desktop's default program; `notOpened` gets its
    // path when that is not done (it could run code, or nothing took it).
    // Nothing without a path.
    void openItem(const std::string& identifier, std::function<void(const std::filesystem::path&)> notOpened);
    void selectPaths(const std::vector<std::filesystem::path>& paths);

    AppModelDependencies deps_;
    std::shared_ptr<Workers> workers_;
    // Shared with the jobs, which may outlive a step of the model.
    std::shared_ptr<ModelWorker> worker_;
    const std::vector<std::string> labels_;
    IndexSummaryCache indexCache_;

    Phase phase_ = Phase::signedOut;
    std::optional<std::string> email_;
    Status status_ = StatusCase::SignedOut{};
    std::vector<RecentEntry> recents_;
    std::vector<Banner> banners_;
    std::optional<Usage> usage_;
    std::map<Space, std::int64_t> counts_;
    std::optional<std::string> signInError_;
    bool launchesAtLogin_ = false;
    bool popoverVisible_ = false;
    bool paused_ = false;
    std::optional<Date> lastSyncAt_;
    std::optional<MountProblem> mountProblem_;

    std::set<std::string, std::less<>> dismissed_;
    std::optional<std::chrono::steady_clock::time_point> lastUsageAt_;
    // The last problem read from the shared status, for banners between reads.
    std::optional<Problem> problem_;
    std::shared_ptr<SignInAttempt> signInAttempt_;
    // Bumped at sign-in success and sign-out; a result of an earlier session is dropped.
    std::uint64_t generation_ = 0;
    // One read of the index file at a time: refreshes asked for while one
    // runs become a single one after it.
    bool indexReadRunning_ = false;
    bool indexReadWanted_ = false;

    QTimer slowTimer_;
    QTimer fastTimer_;
};

}  // namespace orvel::app
