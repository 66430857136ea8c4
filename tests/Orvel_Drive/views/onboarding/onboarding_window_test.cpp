/*
 * Drives OnboardingWindow through FakeAppModel: each test sets the phase or the sign-in error,
 * publishes it, sends keys and clicks, then checks which named screens are visible and which
 * actions the model recorded. The fixture starts signed out with no email, and child finds widgets
 * by object name, throwing so that a renamed widget fails the test instead of crashing it. Actions
 * the window defers appear only after settledActions has run the event loop and the pending
 * deletions. visibleOnboardingWindows counts top-level widgets named onboarding, to prove only one
 * window is open.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/styled_button.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/onboarding/illustration_row.h"
#include "Orvel_Drive/views/onboarding/onboarding_steps.h"
#include "Orvel_Drive/views/onboarding/onboarding_window.h"
#include "tests/Orvel_Drive/views/components/widget_events.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"

namespace orvel::app {
namespace {

using testing::sendClick;
using testing::sendKey;

class OnboardingWindowTest : public ::testing::Test {
protected:
    // Starts signed out and with no email, unlike the fake's signed-in defaults.
    OnboardingWindowTest() {
        model.phaseValue = Phase::signedOut;
        model.emailValue.reset();
    }

    // The window exists only after show(), so tests call this before child().
    QWidget& show() {
        onboarding.show(model);
        return *onboarding.window();
    }

    // Sets the phase and announces it; the window sees the change only through changed.
    void setPhase(Phase phase) {
        model.phaseValue = phase;
        model.publish();
    }

    template <typename T = QWidget>
    T& child(const char* name) {
        // A missing window or name throws, which gtest reports as a failure of the test.
        T* found = onboarding.window() ? onboarding.window()->findChild<T*>(name) : nullptr;
        if (!found) throw std::runtime_error(std::string("no widget named ") + name);
        return *found;
    }

    // isVisible is true only while the window itself is shown and every parent in between is
    // visible.
    bool shows(const char* name) { return child(name).isVisible(); }

    // The model's actions after the event loop ran what was left for later.
    std::vector<std::string> settledActions() {
        QApplication::processEvents();
        // processEvents leaves deferred deletions pending, so they are sent here; a window deleted
        // later is gone after this.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return model.actions;
    }

    // Declared before onboarding, so the window is destroyed before the model it watches.
    test::FakeAppModel model;
    OnboardingWindow onboarding;
};

int visibleOnboardingWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "onboarding" && widget->isVisible()) ++count;
    }
    return count;
}

TEST_F(OnboardingWindowTest, ShowingTwiceKeepsOneFixedWindowThatNeverEndsTheApplication) {
    // No window exists before the first show.
    EXPECT_EQ(onboarding.window(), nullptr);
    QWidget& window = show();
    // A second show must reuse the same window rather than open another.
    onboarding.show(model);
    EXPECT_EQ(onboarding.window(), &window);
    EXPECT_EQ(visibleOnboardingWindows(), 1);
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.size(), QSize(600, 470));
    // Closing this window must not quit the application.
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(shows("welcomeScreen"));
    EXPECT_FALSE(shows("waitingScreen"));
    // Exactly three feature widgets as direct children of features.
    EXPECT_EQ(child("features").findChildren<QWidget*>("feature", Qt::FindDirectChildrenOnly).size(), 3);
}

TEST_F(OnboardingWindowTest, ReturnSignsInAndEscapeCancelsOnlyWhileWaiting) {
    QWidget& window = show();
    // Escape on the welcome screen does nothing.
    sendKey(window, Qt::Key_Escape);
    EXPECT_TRUE(model.actions.empty());
    sendKey(window, Qt::Key_Return);
    EXPECT_EQ(model.actions, std::vector<std::string>{"signIn"});

    setPhase(Phase::signingIn);
    EXPECT_TRUE(shows("waitingScreen"));
    EXPECT_FALSE(shows("welcomeScreen"));
    // The waiting spinner reports spinning through its property.
    EXPECT_TRUE(child("waitingSpinner").property("spinning").toBool());
    // Waiting has no default button: Return must not start a second sign-in.
    sendKey(window, Qt::Key_Return);
    sendClick(child("reopenButton"));
    sendKey(window, Qt::Key_Escape);
    // The second Return added nothing; the reopen click and Escape were recorded in order.
    EXPECT_EQ(model.actions, (std::vector<std::string>{"signIn", "reopenSignInPage", "cancelSignIn"}));

    // A sign-in that ends signed out returns to the welcome screen.
    setPhase(Phase::signedOut);
    EXPECT_TRUE(shows("welcomeScreen"));
    EXPECT_FALSE(shows("waitingScreen"));
}

TEST_F(OnboardingWindowTest, SignInFailureIsShownAsPlainTextUntilTheModelClearsIt) {
    // Markup that a rich-text label would render; the error label must show it verbatim.
    model.signInErrorValue = "<b>Denied</b> & <img src=\"x\">";
    show();
    ASSERT_TRUE(shows("signInErrorRow"));
    auto& error = child<PlainLabel>("signInError");
    EXPECT_EQ(error.text(), "<b>Denied</b> & <img src=\"x\">");
    EXPECT_EQ(error.textFormat(), Qt::PlainText);
    EXPECT_EQ(child("signInErrorSymbol").property("symbol").toString(), "exclamationmark.triangle.fill");

    // A new attempt clears the text; when it ends without one, no label is left.
    model.signInErrorValue.reset();
    setPhase(Phase::signingIn);
    setPhase(Phase::signedOut);
    EXPECT_TRUE(shows("welcomeScreen"));
    EXPECT_FALSE(shows("signInErrorRow"));
}

TEST_F(OnboardingWindowTest, SuccessfulSignInShowsTheEnableStepForGood) {
    show();
    setPhase(Phase::signingIn);
    setPhase(Phase::signedIn);
    ASSERT_TRUE(shows("enableScreen"));
    EXPECT_FALSE(shows("waitingScreen"));
    const auto& keys = enableStepKeys();
    // enableStep1 to enableStep3 show the texts of enableStepKeys at indexes 0 to 2.
    for (int index = 0; index < 3; ++index) {
        const std::string name = "enableStep" + std::to_string(index + 1);
        EXPECT_EQ(child<PlainLabel>(name.c_str()).text(), localizedText(keys[static_cast<std::size_t>(index)]));
    }
    // The second illustration row is the highlighted one, named Orvel Drive; the first is not
    // highlighted.
    auto& drive = child<IllustrationRow>("illustrationSecondRow");
    EXPECT_EQ(drive.name(), "Orvel Drive");
    EXPECT_TRUE(drive.isHighlighted());
    EXPECT_FALSE(child<IllustrationRow>("illustrationFirstRow").isHighlighted());

    sendClick(child("openSettingsButton"));
    EXPECT_EQ(model.actions, std::vector<std::string>{"openExtensionSettings"});

    // Signing out elsewhere does not take the window back to the welcome screen.
    setPhase(Phase::signedOut);
    EXPECT_TRUE(shows("enableScreen"));

    // Closing only hides the window; showing it again keeps the step.
    QWidget* window = onboarding.window();
    window->close();
    EXPECT_FALSE(window->isVisible());
    onboarding.show(model);
    // The same window comes back, not a new one.
    EXPECT_EQ(onboarding.window(), window);
    EXPECT_TRUE(shows("enableScreen"));
}

TEST_F(OnboardingWindowTest, AWindowOpenedWhileSignedInWaitsForAChangeOfPhase) {
    model.phaseValue = Phase::signedIn;
    show();
    // Publishing signedIn again is no change of phase, so the step stays at welcome.
    model.publish();
    EXPECT_TRUE(shows("welcomeScreen"));
}

TEST_F(OnboardingWindowTest, DoneClosesTheWindowThenOpensTheDriveAndTheNextShowStartsAfresh) {
    show();
    setPhase(Phase::signingIn);
    setPhase(Phase::signedIn);
    // A QPointer becomes null when its widget is deleted, so the test can watch the window go
    // away.
    const QPointer<QWidget> finished = onboarding.window();
    // Return on the enable screen finishes the onboarding.
    sendKey(*finished, Qt::Key_Return);

    // The window is let go at once, though the widget still exists, hidden, until deleted.
    EXPECT_EQ(onboarding.window(), nullptr);
    EXPECT_FALSE(finished->isVisible());
    // The drive opens only after the window has closed.
    EXPECT_TRUE(model.actions.empty());
    // openInFinder is recorded only once the event loop has run, and by then the old window is
    // deleted.
    EXPECT_EQ(settledActions(), std::vector<std::string>{"openInFinder"});
    EXPECT_TRUE(finished.isNull());

    show();
    EXPECT_TRUE(shows("welcomeScreen"));
    // Only the new window is visible; it starts at welcome again.
    EXPECT_EQ(visibleOnboardingWindows(), 1);
}

TEST_F(OnboardingWindowTest, DoneButtonFinishesLikeReturn) {
    show();
    setPhase(Phase::signedIn);
    // Clicking Done must act exactly as Return: the window is let go and the drive opens
    // afterwards.
    sendClick(child("doneButton"));
    EXPECT_EQ(onboarding.window(), nullptr);
    EXPECT_EQ(settledActions(), std::vector<std::string>{"openInFinder"});
}

}  // namespace
}  // namespace orvel::app
