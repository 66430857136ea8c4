/*
 * Drives the General tab of a SettingsView built on SettingsFixture. Each test sets up the
 * fixture's preferences, model or flags, builds a view, and works its language picker or switches
 * as a user would. Preference writes are queued on the fixture's workers, so settle() must run
 * before they can be read back from standard(). The restart question reaches the fixture's confirm
 * recorder only after the language is stored. Its answer comes from answerRestartNow, and
 * relaunches counts each call to relaunch.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>

#include "Orvel_Drive/notifications/notifier.h"
#include "Orvel_Drive/views/components/switch_button.h"
#include "Orvel_Drive/views/settings/general_tab.h"
#include "platform/preferred_languages.h"
#include "tests/Orvel_Drive/lock_held_elsewhere.h"
#include "tests/Orvel_Drive/views/settings/settings_fixture.h"

namespace orvel::app {
namespace {

using testing::SettingsFixture;

class GeneralTabTest : public SettingsFixture {
protected:
    // Looks the picker up by object name each time it is called; child() records a failure when
    // the view has no such combo box.
    [[nodiscard]] QComboBox* picker(const SettingsView& view) { return child<QComboBox>(view, "languagePicker"); }
};

// Only the first stored entry decides, reduced to its language code: {"az-AZ","en"} shows "az",
// not "en". A code with no table, a single string instead of a list, an empty list, a one-letter
// code, or text that only looks like "en" all fall back to the system entry.
TEST_F(GeneralTabTest, PickerShowsTheStoredLanguageOrSystemForAnythingElse) {
    const struct {
        const char* name;
        std::function<void(const Preferences&)> store;
        const char* shown;  // the raw value of the entry shown
    } cases[] = {
        {"nothing stored", [](const Preferences&) {}, "system"},
        {"region tag first",
         [](const Preferences& p) {
             p.setStringList(languagesPreferenceKey, {"az-AZ", "en"});
         },
         "az"},
        {"plain code", [](const Preferences& p) { p.setStringList(languagesPreferenceKey, {"ru"}); }, "ru"},
        {"language without a table", [](const Preferences& p) { p.setStringList(languagesPreferenceKey, {"de"}); },
         "system"},
        {"a single text", [](const Preferences& p) { p.setString(languagesPreferenceKey, "en"); }, "system"},
        {"an empty list", [](const Preferences& p) { p.setStringList(languagesPreferenceKey, {}); }, "system"},
        // "e" and a combining accent are one character: the code is not "en".
        {"combining mark", [](const Preferences& p) { p.setStringList(languagesPreferenceKey, {"e\u0301n"}); },
         "system"},
        {"one letter", [](const Preferences& p) { p.setStringList(languagesPreferenceKey, {"e"}); }, "system"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Clears what the previous case stored, so each case sees only its own value.
        standard().remove(languagesPreferenceKey);
        each.store(standard());
        // A fresh view per case, so that the picker shows the value stored just before it.
        SettingsView view(model, environment(), SettingsView::Tab::general);
        EXPECT_EQ(picker(view)->currentData().toString(), each.shown);
    }
    // Each language by its own name; only the system entry is translated.
    SettingsView view(model, environment(), SettingsView::Tab::general);
    // Expected order of the four entries. Index 1 is the Russian entry and index 3 is English, the
    // indexes the later tests pick by.
    const QStringList titles{text("settings.language.system"), "Русский", "Azərbaycanca", "English"};
    ASSERT_EQ(picker(view)->count(), titles.size());
    for (int index = 0; index < titles.size(); ++index) EXPECT_EQ(picker(view)->itemText(index), titles[index]);
    // Building views and reading the picker never asks the restart question.
    EXPECT_TRUE(questions.empty());
}

// Index 3 is English. Once settle() has let the worker finish, the list {"en"} is stored and one
// question with the four restart texts is recorded. The fixture answers "later" by default, so
// relaunches stays 0.
TEST_F(GeneralTabTest, PickingALanguageStoresItAndAsksToRestartOnce) {
    SettingsView view(model, environment(), SettingsView::Tab::general);
    picker(view)->setCurrentIndex(3);  // English
    settle();
    EXPECT_EQ(standard().stringList(languagesPreferenceKey), std::vector<std::string>{"en"});
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0],
              (Confirmation{localized("settings.language.restart.title"), localized("settings.language.restart.body"),
                            localized("settings.language.restart.now"), localized("settings.language.restart.later")}));
    // "Later": the program runs on and the picker keeps the choice.
    EXPECT_EQ(relaunches, 0);
    EXPECT_EQ(picker(view)->currentText(), "English");

    // From here the fixture's confirm returns true, so the next language change relaunches.
    answerRestartNow = true;
    SettingsView again(model, environment(), SettingsView::Tab::general);
    EXPECT_EQ(picker(again)->currentText(), "English");
    picker(again)->setCurrentIndex(0);  // system
    settle();
    // Choosing the system entry removes the key rather than storing a value for it, then asks
    // again; this time the answer leads to one relaunch.
    EXPECT_FALSE(standard().contains(languagesPreferenceKey));
    EXPECT_EQ(questions.size(), 2U);
    EXPECT_EQ(relaunches, 1);
}

// Every Notifier kind has a switch named notifySwitch.<raw value>, and each is checked while
// nothing is stored for it.
TEST_F(GeneralTabTest, NotificationSwitchesStartOnAndStoreEachChangeAtOnce) {
    SettingsView view(model, environment(), SettingsView::Tab::general);
    for (Notifier::Kind kind : Notifier::allKinds) {
        const std::string name = "notifySwitch." + std::string(Notifier::rawValue(kind));
        EXPECT_TRUE(child<SwitchButton>(view, name.c_str())->isChecked()) << name;
    }
    child<SwitchButton>(view, "notifySwitch.conflict")->click();
    settle();
    EXPECT_EQ(standard().boolean("notify.conflict"), false);
    // Only the changed switch is written; the other kinds keep no stored key and still show as on.
    EXPECT_FALSE(standard().contains("notify.firstSync"));
    EXPECT_FALSE(standard().contains("notify.quota"));

    // The tab reads the switches anew each time it is selected.
    view.showTab(SettingsView::Tab::about);
    view.showTab(SettingsView::Tab::general);
    EXPECT_FALSE(child<SwitchButton>(view, "notifySwitch.conflict")->isChecked());
    EXPECT_TRUE(child<SwitchButton>(view, "notifySwitch.quota")->isChecked());
    child<SwitchButton>(view, "notifySwitch.conflict")->click();
    settle();
    EXPECT_EQ(standard().boolean("notify.conflict"), true);
}

// Another program may hold the preferences locked while it writes: the
// choices are written on a worker, and the GUI thread never waits for it.
TEST_F(GeneralTabTest, ChoicesAreStoredOffTheGUIThread) {
    SettingsView view(model, environment(), SettingsView::Tab::general);
    {
        // Holds a lock file next to the preferences file, with the same name and a .lock
        // extension, until the end of this block, so any write has to wait for it.
        test::LockHeldElsewhere held(std::filesystem::path(standard().file()).replace_extension(".lock"));
        child<SwitchButton>(view, "notifySwitch.conflict")->click();
        picker(view)->setCurrentIndex(3);  // English
        // While the lock is held nothing is stored and no question is asked, yet both changes
        // returned without the GUI thread waiting on the lock.
        EXPECT_FALSE(held.outwaited()) << "the GUI thread waited for the preferences' lock";
        EXPECT_FALSE(standard().contains("notify.conflict"));
        EXPECT_TRUE(questions.empty()) << "the restart is offered once the choice is stored";
    }
    // Leaving the block released the lock. settle() then lets the queued writes land, and only
    // once the language is stored is the single question asked.
    settle();
    EXPECT_EQ(standard().boolean("notify.conflict"), false);
    EXPECT_EQ(standard().stringList(languagesPreferenceKey), std::vector<std::string>{"en"});
    EXPECT_EQ(questions.size(), 1U);
}

TEST_F(GeneralTabTest, WithoutPreferencesTheSwitchesShowTheirDefaultsAndNothingIsWritten) {
    // The environment then carries no preferences store, so the switch toggles on screen only and
    // nothing reaches standard().
    withPreferences = false;
    SettingsView view(model, environment(), SettingsView::Tab::general);
    auto* conflict = child<SwitchButton>(view, "notifySwitch.conflict");
    EXPECT_TRUE(conflict->isChecked());
    conflict->click();
    EXPECT_FALSE(conflict->isChecked());
    // A restart would not see the choice, so none is offered.
    picker(view)->setCurrentIndex(1);
    // Lets any queued write finish, so the absent key shows that nothing was written.
    settle();
    EXPECT_FALSE(standard().contains(languagesPreferenceKey));
    EXPECT_TRUE(questions.empty());
}

// The switch mirrors model.launchesAtLoginValue. A click only sends setLaunchesAtLogin with the
// opposite value, and the switch changes once the model publishes the new state.
TEST_F(GeneralTabTest, LaunchAtLoginShowsTheModelAndAsksItToChange) {
    model.launchesAtLoginValue = true;
    SettingsView view(model, environment(), SettingsView::Tab::general);
    auto* launch = child<SwitchButton>(view, "launchAtLoginSwitch");
    EXPECT_TRUE(launch->isChecked());
    launch->click();
    EXPECT_EQ(model.actions, std::vector<std::string>{"setLaunchesAtLogin:false"});
    // The model re-reads the real state; the switch shows that.
    EXPECT_TRUE(launch->isChecked());
    model.launchesAtLoginValue = false;
    model.publish();
    EXPECT_FALSE(launch->isChecked());

    child<QPushButton>(view, "notificationSettingsButton")->click();
    EXPECT_EQ(model.actions.back(), "openNotificationSettings");
}

}  // namespace
}  // namespace orvel::app
