#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QWidget>

#include "Orvel_Drive/desktop/alerts.h"
#include "Orvel_Drive/model/app_model_interface.h"
#include "Orvel_Drive/model/workers.h"
#include "Orvel_Drive/notifications/notifier.h"
#include "Orvel_Drive/views/settings/language.h"
#include "platform/preferences.h"

class QComboBox;

namespace orvel::app {

class SwitchButton;

// The general tab: the interface language, launch at login and the
// notification switches. It reads the stored choices when it is built, each
// time the tab is selected; afterwards its controls are the source of what
// it shows.
class GeneralTab : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        // Asks whether to restart now; true for "now".
        std::function<bool(const Confirmation&)> confirm;
        // Starts a new instance and quits this one.
        std::function<void()> relaunch;
    };

    // `standard`: the application's own preferences; none keeps every choice
    // on screen only. `workers` write them, never the GUI thread.
    GeneralTab(AppModelInterface& model, const std::optional<Preferences>& standard, Workers& workers, Hooks hooks,
               QWidget* parent = nullptr);

    [[nodiscard]] Language language() const { return language_; }

    // The title of a notification switch.
    [[nodiscard]] static QString notifyTitle(Notifier::Kind kind);

private:
    void applyLanguage(Language language);
    void askToRestart();
    void setNotify(Notifier::Kind kind, bool on);
    void refresh();

    AppModelInterface& model_;
    const std::optional<Preferences>& standard_;
    Workers& workers_;
    Hooks hooks_;
    Language language_;
    std::map<Notifier::Kind, bool> notify_;
    QComboBox* picker_ = nullptr;
    SwitchButton* launchAtLogin_ = nullptr;
};

}  // namespace orvel::app
