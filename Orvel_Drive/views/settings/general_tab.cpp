/*
 * Builds the general tab's controls from stored state and writes changes back. The constructor
 * seeds notify_ from the preferences, fills the language picker in allLanguages order and wires
 * each control. Picker and notification changes go to applyLanguage or setNotify, which write
 * through workers_ off the GUI thread; a successful language write leads to askToRestart. Launch
 * at login is the only value the model owns, and refresh re-reads it on every changed() signal.
 * When standard_ is empty, choices only update the tab's own members and nothing is written.
 */
#include "Orvel_Drive/views/settings/general_tab.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/components/settings_row.h"
#include "Orvel_Drive/views/components/settings_section.h"
#include "Orvel_Drive/views/components/switch_button.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

GeneralTab::GeneralTab(AppModelInterface& model, const std::optional<Preferences>& standard, Workers& workers,
                       Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), standard_(standard), workers_(workers), hooks_(std::move(hooks)),
      language_(storedLanguage(standard)) {
    setObjectName("generalTab");
    // Every kind gets an entry here before the switches below read it with setChecked.
    for (Notifier::Kind kind : Notifier::allKinds) {
        // Without preferences the switches show their defaults (on).
        notify_[kind] = standard_ ? Notifier::switchValue(*standard_, kind) : true;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* choices = new SettingsSection(std::nullopt, this);
    choices->setObjectName("generalSection");
    picker_ = new QComboBox();
    picker_->setObjectName("languagePicker");
    picker_->setAccessibleName(localizedText("settings.language"));
    picker_->setFixedWidth(160);
    for (Language language : allLanguages) picker_->addItem(title(language), qText(rawValue(language)));
    // The picker's rows follow allLanguages, whose order matches the enum values (system 0, ru 1,
    // az 2, en 3), so the cast gives the row: a stored en selects row 3. This runs before the
    // connect below, so the initial selection stores nothing.
    picker_->setCurrentIndex(static_cast<int>(language_));
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Guards the -1 that QComboBox reports when no row is selected; re-picking the current
        // language stores nothing.
        if (index < 0 || index >= static_cast<int>(allLanguages.size())) return;
        const Language picked = allLanguages[static_cast<std::size_t>(index)];
        if (picked != language_) applyLanguage(picked);
    });
    choices->addRow(
        new SettingsRow(localizedText("settings.language"), localizedText("settings.language.detail"), picker_));
    choices->addRow(new Divider());
    launchAtLogin_ = new SwitchButton();
    launchAtLogin_->setObjectName("launchAtLoginSwitch");
    launchAtLogin_->setAccessibleName(localizedText("menu.launchAtLogin"));
    connect(launchAtLogin_, &SwitchButton::clicked, this, [this](bool on) {
        // The model re-reads the real state, which the switch then shows.
        launchAtLogin_->setChecked(model_.launchesAtLogin());
        model_.setLaunchesAtLogin(on);
    });
    choices->addRow(new SettingsRow(localizedText("menu.launchAtLogin"), std::nullopt, launchAtLogin_));
    column->addWidget(choices);

    auto* notifications = new SettingsSection(localizedText("settings.notifications"), this);
    notifications->setObjectName("notificationsSection");
    for (Notifier::Kind kind : Notifier::allKinds) {
        auto* toggle = new SwitchButton();
        toggle->setObjectName(QString("notifySwitch.") + qText(Notifier::rawValue(kind)));
        toggle->setAccessibleName(notifyTitle(kind));
        toggle->setChecked(notify_[kind]);
        connect(toggle, &SwitchButton::toggled, this, [this, kind](bool on) { setNotify(kind, on); });
        notifications->addRow(new SettingsRow(notifyTitle(kind), std::nullopt, toggle));
        // Kinds other than quota are followed by a divider; the divider added after the loop then
        // sits above the system-settings row.
        if (kind != Notifier::Kind::quota) notifications->addRow(new Divider());
    }
    notifications->addRow(new Divider());
    auto* systemSettings = new QPushButton(buttonText(localizedText("action.openSystemSettings")));
    systemSettings->setObjectName("notificationSettingsButton");
    connect(systemSettings, &QPushButton::clicked, this, [this] { model_.openNotificationSettings(); });
    notifications->addRow(
        new SettingsRow(localizedText("settings.notifications.system"), std::nullopt, systemSettings));
    column->addWidget(notifications);
    column->addStretch(1);

    // Only launch at login follows the model; the language and notification controls keep what the
    // user set.
    connect(&model_, &AppModelInterface::changed, this, &GeneralTab::refresh);
    refresh();
}

QString GeneralTab::notifyTitle(Notifier::Kind kind) {
    switch (kind) {
        case Notifier::Kind::firstSync: return localizedText("settings.notify.firstSync");
        case Notifier::Kind::conflict: return localizedText("settings.notify.conflict");
        case Notifier::Kind::quota: break;
    }
    // quota leaves the switch and falls through to here, as would any value outside the listed
    // kinds.
    return localizedText("settings.notify.quota");
}

void GeneralTab::applyLanguage(Language language) {
    // The tab's language changes even when nothing can be stored, so language() reports the
    // picker's choice.
    language_ = language;
    // Without a stored choice a restart would change nothing, so none is offered.
    if (!standard_) return;
    workers_.runLocal(
        *this,
        [standard = *standard_, language] {
            try {
                storeLanguage(standard, language);
                return true;
            } catch (const PreferencesError&) {
                return false;
            }
        },
        [this](bool stored) {
            // A failed write (false) asks nothing, since the next start would still read the old
            // list.
            if (stored) askToRestart();
        });
}

void GeneralTab::askToRestart() {
    const Confirmation question{
        localized("settings.language.restart.title"),
        localized("settings.language.restart.body"),
        localized("settings.language.restart.now"),
        localized("settings.language.restart.later"),
    };
    // The language applies at the next start; "later" leaves this one running.
    if (hooks_.confirm && hooks_.confirm(question) && hooks_.relaunch) hooks_.relaunch();
}

void GeneralTab::setNotify(Notifier::Kind kind, bool on) {
    // The map takes the choice before and regardless of the write, so it holds even without
    // preferences.
    notify_[kind] = on;
    if (!standard_) return;
    // Only the key and the value travel to the worker; a write error is swallowed there.
    workers_.post([standard = *standard_, key = Notifier::preferenceKey(kind), on] {
        try {
            standard.setBool(key, on);
        } catch (const PreferencesError&) {
            // The switch keeps the choice for as long as the tab is shown.
        }
    });
}

// Called at the end of the constructor and on every changed() signal of the model.
void GeneralTab::refresh() { launchAtLogin_->setChecked(model_.launchesAtLogin()); }

}  // namespace orvel::app
