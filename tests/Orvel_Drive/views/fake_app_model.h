/*
 * Implements AppModelInterface with public fields that tests assign and getters that return them.
 * Assigning a field announces nothing; a test calls publish() to emit changed, so several fields
 * can change before a view sees any of them. Each action only appends a string to actions, in call
 * order, and changes no state.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model_interface.h"

namespace orvel::app::test {

// A model for the windows' tests: its state is set directly (each setter
// announces the change as the real model does) and every action is recorded
// by name, with its argument where it has one.
class FakeAppModel final : public AppModelInterface {
public:
    // The defaults describe a signed-in user whose files are up to date; tests override them
    // before showing a view.
    Phase phaseValue = Phase::signedIn;
    std::optional<std::string> emailValue = std::string("user@example.com");
    Status statusValue = StatusCase::UpToDate{};
    std::vector<RecentEntry> recentsValue;
    std::vector<Banner> bannersValue;
    std::optional<Usage> usageValue;
    // Item counts per Space; empty unless a test fills it.
    std::map<Space, std::int64_t> countsValue;
    std::optional<std::string> signInErrorValue;
    bool launchesAtLoginValue = false;
    bool pausedValue = false;
    std::optional<Date> lastSyncAtValue;

    // "signIn", "open:<id>", "refreshUsage:true", ...
    std::vector<std::string> actions;

    // Announces the values set above.
    void publish() { emit changed(); }

    // The getters return references to the fields, so a view that keeps one sees later
    // assignments.
    [[nodiscard]] Phase phase() const override { return phaseValue; }
    [[nodiscard]] const std::optional<std::string>& email() const override { return emailValue; }
    [[nodiscard]] const Status& status() const override { return statusValue; }
    [[nodiscard]] const std::vector<RecentEntry>& recents() const override { return recentsValue; }
    [[nodiscard]] const std::vector<Banner>& banners() const override { return bannersValue; }
    [[nodiscard]] const std::optional<Usage>& usage() const override { return usageValue; }
    [[nodiscard]] const std::map<Space, std::int64_t>& counts() const override { return countsValue; }
    [[nodiscard]] const std::optional<std::string>& signInError() const override { return signInErrorValue; }
    [[nodiscard]] bool launchesAtLogin() const override { return launchesAtLoginValue; }
    [[nodiscard]] bool paused() const override { return pausedValue; }
    [[nodiscard]] const std::optional<Date>& lastSyncAt() const override { return lastSyncAtValue; }

    void signIn() override { actions.emplace_back("signIn"); }
    void cancelSignIn() override { actions.emplace_back("cancelSignIn"); }
    void reopenSignInPage() override { actions.emplace_back("reopenSignInPage"); }
    void confirmSignOut() override { actions.emplace_back("confirmSignOut"); }
    void togglePause() override { actions.emplace_back("togglePause"); }
    void syncNow() override { actions.emplace_back("syncNow"); }
    void openInFinder() override { actions.emplace_back("openInFinder"); }
    void openWeb() override { actions.emplace_back("openWeb"); }
    // Entries and banners are recorded by their id only.
    void open(const RecentEntry& entry) override { actions.push_back("open:" + entry.id); }
    void reveal(const RecentEntry& entry) override { actions.push_back("reveal:" + entry.id); }
    void dismiss(const Banner& banner) override { actions.push_back("dismiss:" + banner.id); }
    // The flag is written out, so a forced refresh and a plain one record different strings.
    void refreshUsage(bool force) override { actions.push_back(force ? "refreshUsage:true" : "refreshUsage:false"); }
    void setLaunchesAtLogin(bool enabled) override {
        actions.push_back(enabled ? "setLaunchesAtLogin:true" : "setLaunchesAtLogin:false");
    }
    void openExtensionSettings() override { actions.emplace_back("openExtensionSettings"); }
    void openNotificationSettings() override { actions.emplace_back("openNotificationSettings"); }
};

}  // namespace orvel::app::test
