#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "Orvel_Drive/app/popover_window.h"
#include "Orvel_Drive/app/status_item_host.h"
#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/views/onboarding/onboarding_window.h"
#include "Orvel_Drive/views/settings/settings_view.h"

// Also tested in tests/Orvel_Drive/app/app_delegate_model_test.cpp.
namespace orvel::app {

// What the delegate does to the model beyond what the windows see of it.
struct DelegateModel {
    AppModelInterface& view;
    // Loads the account and starts the timers; run once. `accountKnown` runs
    // once the stored account has been read, which the real model does off
    // the GUI thread, after `start` has returned.
    std::function<void(std::function<void()> accountKnown)> start;
    // Showing the popover refreshes the status, recents and usage.
    std::function<void(bool visible)> setPopoverVisible;
};

// Assembles the running application around its model: the status item and
// the popover it toggles, the settings window, and the onboarding window at
// a launch without an account. Lives for the whole process on the GUI thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What the delegate is built from besides the model; tests hand in fakes.
    struct Components {
        std::unique_ptr<StatusItemHost> statusItem;
        SettingsEnvironment settings;
        PopoverWindow::SteadyNow now = [] { return std::chrono::steady_clock::now(); };
    };

    AppDelegate(DelegateModel model, Components components, QObject* parent = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The start-up sequence: status item (or, without a tray, the popover as
    // a window), the watch on the status symbol and the model's start; once
    // the account is known, the onboarding window when nobody is signed in,
    // else, without a tray, the popover window.
    void start();
    // Another launch of the application: shows the popover, also when it
    // is already shown.
    void reopen();
    void togglePopover();
    void showPopover();
    // Shows the settings window with the tab it showed last.
    void openSettings();
    // Shows the settings window on its sync tab.
    void openSyncSettings();
    void updateStatusIcon(Phase phase, const Status& status);

    // Whether the status item shows; false on a desktop without a tray.
    [[nodiscard]] bool hasStatusItem() const { return statusItemShown_; }
    [[nodiscard]] PopoverWindow* popover() const { return popover_.get(); }
    // The settings window once opened, else null.
    [[nodiscard]] QWidget* settingsWindow() const { return settingsWindow_.get(); }
    [[nodiscard]] SettingsView* settingsView() const { return settingsView_; }
    [[nodiscard]] OnboardingWindow& onboarding() { return onboarding_; }
    // The window a question should sit over: the settings window when it
    // shows, else the popover when it shows, else none.
    [[nodiscard]] QWidget* frontWindow() const;

private:
    void accountKnown();
    void makePopover(PopoverWindow::Mode mode);
    // Where the popover goes; none leaves it where it is.
    [[nodiscard]] std::optional<QPoint> popoverPlace();
    void showSettingsWindow();

    DelegateModel model_;
    std::unique_ptr<StatusItemHost> statusItem_;
    SettingsEnvironment settingsEnvironment_;
    PopoverWindow::SteadyNow now_;
    bool statusItemShown_ = false;
    bool placedOnce_ = false;
    std::unique_ptr<PopoverWindow> popover_;
    std::unique_ptr<QWidget> settingsWindow_;
    SettingsView* settingsView_ = nullptr;
    OnboardingWindow onboarding_;
};

}  // namespace orvel::app
