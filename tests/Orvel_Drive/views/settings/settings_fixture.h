#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QWidget>

#include "Orvel_Drive/model/workers.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/settings/settings_view.h"
#include "platform/localization.h"
#include "platform/text_format.h"
#include "tests/Orvel_Drive/desktop/event_wait.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"
#include "tests/support/temp_folder.h"

namespace orvel::app::testing {

// A settings view's surroundings: the fake model, a preferences folder of
// its own, a bundle fixture, a fixed clock, and recorders for the restart
// question, relaunches and opened pages.
class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture() {
        writeBundle(
            R"({"OrvelBaseURL": "https://drive.example.test/", "CFBundleShortVersionString": "1.2", "CFBundleVersion": "45"})");
    }

    void writeBundle(const std::string& info) {
        std::ofstream(folder / "Info.json") << info;
        bundle = Bundle::load(folder.path());
    }

    [[nodiscard]] Preferences standard() const { return *Preferences::suite(folder / "prefs", "com.orvel.drive"); }

    [[nodiscard]] SettingsEnvironment environment() {
        SettingsEnvironment environment;
        if (withPreferences) environment.standard = standard();
        environment.relaunch = [this] { ++relaunches; };
        environment.confirm = [this](const Confirmation& question) {
            questions.push_back(question);
            return answerRestartNow;
        };
        environment.openPage = [this](const URL& url) { opened.push_back(url.text); };
        environment.bundle = bundle;
        environment.now = [this] { return now; };
        environment.workers = workers;
        return environment;
    }

    // Waits until the preference writes asked for so far are done.
    void settle() const {
        ASSERT_TRUE(orvel::test::runEventsUntil([this] { return workers->pending() == 0; }));
    }

    // Texts as the running program's table has them.
    [[nodiscard]] static QString text(std::string_view key) { return localizedText(key); }
    [[nodiscard]] static QString format(std::string_view key, const std::vector<FormatArgument>& arguments) {
        return qText(formatText(localized(key), arguments));
    }

    // The child named `name`; fails the test when there is none.
    template <typename Widget = QWidget>
    Widget* child(const QWidget& parent, const char* name) {
        auto* found = parent.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    orvel::test::TempFolder folder;
    std::shared_ptr<Workers> workers = std::make_shared<Workers>();
    Bundle bundle;
    test::FakeAppModel model;
    Date now = dateFromEpochMilliseconds(1'700'000'000'000);
    std::vector<Confirmation> questions;
    bool answerRestartNow = false;
    // False: the application's preferences cannot be opened.
    bool withPreferences = true;
    int relaunches = 0;
    std::vector<std::string> opened;
};

}  // namespace orvel::app::testing
