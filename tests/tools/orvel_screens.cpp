// Writes a PNG of every window of the application in every state worth a look
// (the popover per status, with banners and recent files, signed out and
// signing in; each settings tab; each onboarding step) over the recording
// fake model, for a person to review. One language per run: the texts are
// read once per process, so scripts/screens runs this once per language.
//
//   orvel_screens FOLDER     writes FOLDER/<language>-<screen>.png

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/onboarding/onboarding_window.h"
#include "Orvel_Drive/views/popover/popover_view.h"
#include "Orvel_Drive/views/settings/settings_view.h"
#include "platform/localization.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"
#include "tests/Orvel_Drive/views/screen_states.h"

namespace {

using orvel::app::OnboardingWindow;
using orvel::app::PopoverView;
using orvel::app::SettingsEnvironment;
using orvel::app::SettingsView;
using orvel::app::test::FakeAppModel;
using orvel::app::test::screens::onboardingStates;
using orvel::app::test::screens::popoverStates;
using orvel::app::test::screens::signedIn;
using orvel::app::test::screens::signedOut;
using orvel::app::test::screens::State;

class Writer {
public:
    // Longer than any of the windows' animations.
    static constexpr std::chrono::milliseconds settleTime{300};

    Writer(QString folder, QString language) : folder_(std::move(folder)), language_(std::move(language)) {}

    void write(QWidget& widget, const std::string& screen) {
        widget.show();
        // Layouts settle over posted events and screens fade in: size the
        // window after them, then let the fades end before drawing.
        QApplication::processEvents();
        widget.adjustSize();
        QEventLoop settling;
        QTimer::singleShot(settleTime, &settling, &QEventLoop::quit);
        settling.exec();
        const QString path = QDir(folder_).filePath(language_ + "-" + QString::fromStdString(screen) + ".png");
        if (!widget.grab().save(path)) {
            std::cerr << "orvel_screens: cannot write " << path.toStdString() << '\n';
            failed_ = true;
            return;
        }
        ++written_;
    }

    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] int written() const { return written_; }

private:
    QString folder_;
    QString language_;
    bool failed_ = false;
    int written_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: orvel_screens FOLDER\n";
        return 2;
    }
    orvel::app::ensureIconTheme();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::cerr << "orvel_screens: cannot make " << argv[1] << '\n';
        return 1;
    }
    const std::string language = orvel::LocalizationTable::current().language();
    Writer writer(folder, QString::fromStdString(language.empty() ? "en" : language));

    for (const State& state : popoverStates()) {
        FakeAppModel model;
        state.set(model);
        PopoverView popover(model, [] {});
        writer.write(popover, "popover-" + state.name);
        // The same view after the model announces a change, as the one-second refresh does.
        model.publish();
        QApplication::processEvents();
    }

    const std::vector<std::pair<SettingsView::Tab, std::string>> tabs{{SettingsView::Tab::account, "account"},
                                                                      {SettingsView::Tab::sync, "sync"},
                                                                      {SettingsView::Tab::general, "general"},
                                                                      {SettingsView::Tab::about, "about"}};
    for (const auto& [tab, tabName] : tabs) {
        FakeAppModel model;
        signedIn(model);
        QWidget window;
        window.setFixedSize(560, 400);
        auto* view = new SettingsView(model, SettingsEnvironment{}, tab, &window);
        view->setGeometry(window.rect());
        writer.write(window, "settings-" + tabName);
    }
    {
        FakeAppModel model;
        signedOut(model);
        QWidget window;
        window.setFixedSize(560, 400);
        auto* view = new SettingsView(model, SettingsEnvironment{}, SettingsView::Tab::account, &window);
        view->setGeometry(window.rect());
        writer.write(window, "settings-account-signedOut");
    }

    for (const State& step : onboardingStates()) {
        FakeAppModel model;
        signedOut(model);
        OnboardingWindow onboarding;
        onboarding.show(model);
        // The window follows the model from the welcome step on, as it does in use.
        step.set(model);
        model.publish();
        QApplication::processEvents();
        if (QWidget* window = onboarding.window()) {
            writer.write(*window, "onboarding-" + step.name);
            window->hide();
        }
    }

    std::cout << writer.written() << " screens in " << folder.toStdString() << '\n';
    return writer.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
