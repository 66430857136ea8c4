#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "Orvel_Drive/desktop/alerts.h"
#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/model/workers.h"
#include "common/http/url.h"
#include "common/time/clock.h"
#include "platform/bundle.h"
#include "platform/preferences.h"

class QScrollArea;

namespace orvel::app {

class TabButton;

// What the settings need besides the model.
struct SettingsEnvironment {
    // The application's own preferences (language, notification switches);
    // none when they cannot be opened.
    std::optional<Preferences> standard;
    // Starts a new instance of the application and quits this one once the
    // new one runs; leaves this one running when it cannot start.
    std::function<void()> relaunch;
    // Asks whether to restart now after a language change; true for "now".
    // Unset: a modal message box over the settings.
    std::function<bool(const Confirmation&)> confirm;
    // Opens an http(s) page in the default browser. Unset: the desktop's.
    std::function<void(const URL&)> openPage;
    // The bundle whose version and service address the tabs show; none:
    // the running program's.
    std::optional<Bundle> bundle;
    Clock now = systemNow;
    // Where the choices are written: a locked, synced write that the GUI
    // thread must not wait for. None: the settings have workers of their own.
    std::shared_ptr<Workers> workers;
};

// The settings window's content: the tab bar and the account, sync, general
// and about tabs. Follows the model's `changed()`.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    enum class Tab { account, sync, general, about };
    static constexpr std::array<Tab, 4> allTabs{Tab::account, Tab::sync, Tab::general, Tab::about};

    // The window's fixed size; the pages scroll inside it.
    static constexpr int windowWidth = 560;
    static constexpr int windowHeight = 400;

    SettingsView(AppModelInterface& model, SettingsEnvironment environment, Tab tab = Tab::account,
                 QWidget* parent = nullptr);

    [[nodiscard]] Tab tab() const { return tab_; }
    // Selects `tab`, building its page anew; the same tab again keeps its page.
    void showTab(Tab tab);

    // The selected tab's page (inside its scroll area).
    [[nodiscard]] QWidget* page() const;

private:
    void buildPage();

    AppModelInterface& model_;
    SettingsEnvironment environment_;
    Tab tab_;
    std::array<TabButton*, 4> buttons_{};
    QScrollArea* scroll_ = nullptr;
};

}  // namespace orvel::app
