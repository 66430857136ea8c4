/*
 * Tests the app delegate against a fake model and a fake status item whose state the test reads
 * and whose clicks it triggers. make builds the delegate with a clock that moves only when a test
 * advances now. It records in calls each start and each change to the model's popover flag, with
 * whether the popover was visible at that moment. The tests cover the tray symbol following the
 * model, the onboarding window, click toggling, the refusal of a show right after a hide, the
 * trayless window mode and the settings window.
 */
#include "Orvel_Drive/app/app_delegate.h"

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Orvel_Drive/views/components/ui_text.h"
#include "tests/Orvel_Drive/app/fake_status_item.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"

namespace orvel::app {
namespace {

using namespace std::chrono_literals;

class AppDelegateTest : public ::testing::Test {
protected:
    // The delegate over the fake model; `calls` records what it did to the
    // model beyond the windows' view, with whether the popover showed then.
    void make(bool tray) {
        // Set before the delegate is made, as each test decides whether a tray exists.
        item->available = tray;
        delegate = std::make_unique<AppDelegate>(
            DelegateModel{
                .view = model,
                .start =
                    [this](const std::function<void()>& accountKnown) {
                        // Calls accountKnown synchronously, unlike the real model's worker.
                        calls.emplace_back("start");
                        // The fake model knows its account at once.
                        accountKnown();
                    },
                .setPopoverVisible =
                    [this](bool visible) {
                        // The check on delegate lets this run even while the pointer is still
                        // empty during construction.
                        const bool showing = delegate && delegate->popover() && delegate->popover()->isVisible();
                        calls.push_back(std::string(visible ? "visible" : "hidden") +
                                        (showing ? " while shown" : " while not shown"));
                    },
            },
            AppDelegate::Components{
                .statusItem = std::make_unique<test::FakeStatusItem>(item),
                .settings = {},
                .now = [this] { return now; },
            });
    }

    void TearDown() override {
        delegate.reset();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    test::FakeAppModel model;
    std::shared_ptr<test::FakeStatusItem::State> item = std::make_shared<test::FakeStatusItem::State>();
    std::vector<std::string> calls;
    // The clock starts an hour past the steady clock's zero and changes only by the tests' own
    // steps.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + 1h;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, StartShowsTheStatusItemAndFollowsTheModelsSymbol) {
    make(true);
    delegate->start();

    EXPECT_TRUE(item->shown);
    EXPECT_EQ(item->toolTip, "Orvel Drive");
    EXPECT_EQ(item->symbol, "icloud");
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_FALSE(delegate->popover()->isVisible());
    EXPECT_EQ(delegate->onboarding().window(), nullptr) << "signed in: no onboarding";
    // start clears the application's quit-on-last-window flag; TearDown sets it back.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    // Publishing pushes the new status to the delegate: uploading shows the up-arrow symbol, and a
    // phase other than signed in shows the slashed one.
    model.statusValue = StatusCase::Transferring{Transfer{.uploading = true}};
    model.publish();
    EXPECT_EQ(item->symbol, "icloud.and.arrow.up");
    model.phaseValue = Phase::signingIn;
    model.publish();
    EXPECT_EQ(item->symbol, "icloud.slash");
}

TEST_F(AppDelegateTest, ALaunchWithoutAnAccountShowsTheOnboardingWindow) {
    model.phaseValue = Phase::signedOut;
    make(true);
    delegate->start();

    ASSERT_NE(delegate->onboarding().window(), nullptr);
    EXPECT_TRUE(delegate->onboarding().window()->isVisible());
    EXPECT_EQ(item->symbol, "icloud.slash");
}

TEST_F(AppDelegateTest, ClicksOnTheItemToggleThePopoverAndMarkItVisibleBeforeItShows) {
    make(true);
    delegate->start();
    calls.clear();

    item->click();
    EXPECT_TRUE(delegate->popover()->isVisible());
    EXPECT_EQ(delegate->popover()->mode(), PopoverWindow::Mode::popover);
    EXPECT_TRUE(delegate->popover()->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The clock moves between the two clicks. Both calls report not shown because the flag is set
    // before the popover shows and after it hides.
    now += 1s;
    item->click();
    EXPECT_FALSE(delegate->popover()->isVisible());
    EXPECT_EQ(calls, (std::vector<std::string>{"visible while not shown", "hidden while not shown"}));
}

TEST_F(AppDelegateTest, ThePopoverHidesWhenItLosesActivationButTheWindowDoesNot) {
    // Losing activation hides the popover only in tray mode, and only then tells the model. A
    // window is left as it is.
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "popover" : "window");
        make(tray);
        delegate->start();
        delegate->showPopover();
        calls.clear();

        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(delegate->popover(), &deactivate);
        EXPECT_EQ(delegate->popover()->isVisible(), !tray);
        EXPECT_EQ(calls, tray ? std::vector<std::string>{"hidden while not shown"} : std::vector<std::string>{});
    }
}

// The hide happens at the current time, so a click 100 ms later falls inside the reshow guard and
// is refused. One guard period later the click shows the popover.
TEST_F(AppDelegateTest, AShowRightAfterAHideIsTheClickThatHidItAndIsIgnored) {
    make(true);
    delegate->start();
    delegate->showPopover();
    // Clicking the tray icon first takes the activation away from the popover.
    delegate->popover()->hide();
    calls.clear();

    now += 100ms;
    item->click();
    EXPECT_FALSE(delegate->popover()->isVisible());
    EXPECT_TRUE(calls.empty()) << "a refused show leaves the model's flag alone";

    now += PopoverWindow::reshowGuard;
    item->click();
    EXPECT_TRUE(delegate->popover()->isVisible());
}

TEST_F(AppDelegateTest, ReopenShowsThePopoverAlsoWhenItAlreadyShows) {
    make(true);
    delegate->start();
    delegate->reopen();
    EXPECT_TRUE(delegate->popover()->isVisible());
    delegate->reopen();
    EXPECT_TRUE(delegate->popover()->isVisible());
    // A reopen while visible still sets the model's flag again, hence "visible while shown".
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "visible while not shown", "visible while shown"}));
}

// Without a tray, the item is never shown and the popover becomes a framed window shown at start.
// Closing it only hides it and clears the flag, with quit-on-close off. A reopen right after that
// close is not refused by the reshow guard.
TEST_F(AppDelegateTest, WithoutATrayThePopoverIsAWindowShownAtLaunchAndOnReopen) {
    make(false);
    delegate->start();

    EXPECT_FALSE(item->shown);
    EXPECT_FALSE(delegate->hasStatusItem());
    PopoverWindow* window = delegate->popover();
    EXPECT_EQ(window->mode(), PopoverWindow::Mode::window);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "visible while not shown"}));

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(calls.back(), "hidden while not shown");
    delegate->reopen();
    EXPECT_TRUE(window->isVisible()) << "not refused as a click on a tray icon would be";
}

// The settings window is made on first open at 560 by 400 with the localized title, and becomes
// the front window while the popover hides. Closing only hides it, and a second open returns the
// same window.
TEST_F(AppDelegateTest, SettingsWindowIsMadeOnceAndClosingOnlyHidesIt) {
    make(true);
    delegate->start();
    delegate->showPopover();

    delegate->openSettings();
    QWidget* window = delegate->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(delegate->popover()->isVisible()) << "the popover makes way";
    EXPECT_EQ(window->size(), QSize(560, 400));
    EXPECT_EQ(window->windowTitle(), localizedText("settings.window"));
    EXPECT_EQ(delegate->frontWindow(), window);

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    delegate->openSettings();
    EXPECT_EQ(delegate->settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppDelegateTest, SyncSettingsOpenTheSettingsWindowOnItsSyncTab) {
    make(true);
    delegate->start();
    delegate->openSyncSettings();
    ASSERT_NE(delegate->settingsView(), nullptr);
    EXPECT_TRUE(delegate->settingsWindow()->isVisible());
    // openSyncSettings opens the same settings window with its sync tab selected.
    EXPECT_EQ(delegate->settingsView()->tab(), SettingsView::Tab::sync);
}

}  // namespace
}  // namespace orvel::app
