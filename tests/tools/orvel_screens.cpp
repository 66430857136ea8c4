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
#include "common/time/clock.h"
#include "platform/localization.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"

namespace {

using orvel::Date;
using orvel::FileCategory;
using orvel::Problem;
using orvel::RecentEntry;
using orvel::Space;
using orvel::Usage;
using orvel::app::Banner;
using orvel::app::OnboardingWindow;
using orvel::app::Phase;
using orvel::app::PopoverView;
using orvel::app::SettingsEnvironment;
using orvel::app::SettingsView;
using orvel::app::Transfer;
using orvel::app::test::FakeAppModel;
namespace StatusCase = orvel::app::StatusCase;
using namespace std::chrono_literals;

Date ago(std::chrono::seconds age) { return orvel::systemNow() - age; }

RecentEntry entry(std::string id, std::string name, std::string folder, FileCategory category, std::int64_t size,
                  std::chrono::seconds age, bool conflict = false) {
    return RecentEntry{.id = std::move(id),
                       .name = std::move(name),
                       .folder = std::move(folder),
                       .category = category,
                       .size = size,
                       .updatedAt = ago(age),
                       .by = std::string("Лейла Мамедова"),
                       .isConflict = conflict};
}

std::vector<RecentEntry> sampleRecents() {
    return {
        entry("r1", "Отчёт за квартал.pdf", "Документы", FileCategory::pdf, 2'400'000, 3min),
        entry("r2", "Бюджет 2027.xlsx", "Финансы", FileCategory::excel, 88'000, 2h),
        entry("r3", "logo-final.png", "Проекты", FileCategory::image, 540'000, 26h),
        entry("r4", "<img src=x> notes.md", "Мой диск", FileCategory::text, 1'200, 9 * 24h),
        entry("r5", "Презентация (конфликт).pptx", "Проекты", FileCategory::powerpoint, 5'100'000, 40min, true),
    };
}

// A signed-in user with a drive in use.
void signedIn(FakeAppModel& model) {
    model.phaseValue = Phase::signedIn;
    model.emailValue = "leyla.mammadova@example.com";
    model.statusValue = StatusCase::UpToDate{ago(2min)};
    model.recentsValue = sampleRecents();
    model.bannersValue.clear();
    model.usageValue = Usage{.used = 7'300'000'000, .quota = 16'000'000'000};
    model.countsValue = {{Space::personal, 1'284}, {Space::shared, 356}};
    model.signInErrorValue.reset();
    model.pausedValue = false;
}

void signedOut(FakeAppModel& model) {
    model.phaseValue = Phase::signedOut;
    model.emailValue.reset();
    model.statusValue = StatusCase::SignedOut{};
    model.recentsValue.clear();
    model.bannersValue.clear();
    model.usageValue.reset();
    model.countsValue.clear();
    model.signInErrorValue.reset();
}

void signingIn(FakeAppModel& model) {
    signedOut(model);
    model.phaseValue = Phase::signingIn;
}

struct State {
    std::string name;
    std::function<void(FakeAppModel&)> set;
};

std::vector<State> popoverStates() {
    const auto transferring = [](bool uploading) {
        return [uploading](FakeAppModel& model) {
            signedIn(model);
            model.statusValue = StatusCase::Transferring{Transfer{.uploading = uploading,
                                                                  .filesDone = 3,
                                                                  .filesTotal = 8,
                                                                  .bytesDone = 42'000'000,
                                                                  .bytesTotal = 120'000'000,
                                                                  .fraction = 0.35}};
        };
    };
    std::vector<State> states{
        {"upToDate", signedIn},
        {"upToDate-empty",
         [](FakeAppModel& model) {
             signedIn(model);
             model.recentsValue.clear();
             model.usageValue.reset();
         }},
        {"uploading", transferring(true)},
        {"downloading", transferring(false)},
        {"paused",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Paused{};
             model.pausedValue = true;
         }},
        {"offline",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Offline{};
         }},
        {"statusSignedOut",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::SignedOut{};
         }},
        {"overQuota",
         [](FakeAppModel& model) {
             signedIn(model);
             model.usageValue = Usage{.used = 24'000'000'000, .quota = 16'000'000'000};
         }},
        {"banners",
         [](FakeAppModel& model) {
             signedIn(model);
             model.statusValue = StatusCase::Problem{Problem::quota};
             model.bannersValue = {Banner::problem(Problem::quota), Banner::conflict(sampleRecents().back())};
         }},
        {"signedOut", signedOut},
        {"signingIn", signingIn},
        {"signInError",
         [](FakeAppModel& model) {
             signedOut(model);
             model.signInErrorValue = "The browser did not answer in time. Try signing in again.";
         }},
    };
    for (const Problem problem : orvel::allProblems) {
        states.push_back({"problem-" + std::string(orvel::rawValue(problem)), [problem](FakeAppModel& model) {
                              signedIn(model);
                              model.statusValue = StatusCase::Problem{problem};
                              model.bannersValue = {Banner::problem(problem)};
                          }});
    }
    return states;
}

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

    const std::vector<State> onboardingSteps{
        {"welcome", signedOut},
        {"waiting", signingIn},
        {"signInError",
         [](FakeAppModel& model) {
             signedOut(model);
             model.signInErrorValue = "The sign-in page could not be opened in a browser.";
         }},
        {"done", signedIn},
    };
    for (const State& step : onboardingSteps) {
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
