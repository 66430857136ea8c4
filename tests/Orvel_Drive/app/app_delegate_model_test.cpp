/*
 * Tests the app delegate wired to a real AppModel whose dependencies are all fakes, including
 * token storage, an offline transport, workspace, login item, wake watcher and alerts. launch
 * builds the model and delegate, starts the delegate and runs the event loop until the model
 * reports no background jobs. By then the stored account has been read and the launch has decided
 * what to show. The single test walks every pairing of stored account and tray, checking the phase
 * and which windows are visible.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Orvel_Drive/app/app_delegate.h"
#include "Orvel_Drive/model/app_model.h"
#include "core/errors/drive_error.h"
#include "tests/Orvel_Drive/app/fake_status_item.h"
#include "tests/Orvel_Drive/desktop/event_wait.h"
#include "tests/Orvel_Drive/model/model_fakes.h"
#include "tests/support/fake_transport.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

using namespace std::chrono_literals;

// The delegate over the real model, whose account is known only once its
// worker has read the keychain: what the launch shows is decided then.
class AppDelegateWithModelTest : public ::testing::Test {
protected:
    void launch(bool signedIn, bool tray) {
        // The cases share one folder, so the container holding the domain registry, index and
        // refresh lock is wiped before each launch.
        std::filesystem::remove_all(folder / "container");
        auto storage = std::make_shared<test::FakeTokenStorage>();
        if (signedIn) storage->save(Tokens{"access", "refresh", 4e9, "client", "drive"});
        AppModelDependencies deps;
        deps.storage = storage;
        deps.domains = std::make_shared<fp::DomainRegistry>(folder / "container");
        deps.shared = SharedState(Preferences::suite(folder / "prefs", "group.test"));
        deps.baseURL = URL::parse("http://127.0.0.1:9/").value();
        // Every request fails with a transport error, so the model never reaches a network.
        deps.makeTransport = [] {
            auto offline = std::make_shared<orvel::test::FakeTransport>();
            offline->otherwise([](const HTTPRequest&) -> HTTPResponse { throw DriveError::transport("offline"); });
            return offline;
        };
        deps.indexFile = folder / "container" / "FileProvider" / "index-v1.json";
        deps.refreshLockFile = folder / "container" / "Auth" / "refresh.lock";
        deps.workspace = std::make_shared<test::FakeWorkspace>();
        deps.loginItem = std::make_shared<test::FakeLoginItem>();
        deps.wakeWatcher = std::make_shared<test::FakeWakeWatcher>();
        deps.alerts = std::make_shared<test::FakeAlerts>();
        // Intervals of a day, far beyond the test's run.
        deps.slowInterval = 24h;
        deps.fastInterval = 24h;
        model = std::make_unique<AppModel>(std::move(deps));

        item->available = tray;
        // start hands the delegate's accountKnown callback straight to the model, whose worker
        // calls it once the keychain has been read.
        delegate = std::make_unique<AppDelegate>(
            DelegateModel{
                .view = *model,
                .start = [this](std::function<void()> accountKnown) { model->start(std::move(accountKnown)); },
                .setPopoverVisible = [this](bool visible) { model->setPopoverVisible(visible); },
            },
            AppDelegate::Components{.statusItem = std::make_unique<test::FakeStatusItem>(item), .settings = {}});
        delegate->start();
        // An assertion failure here only leaves launch, not the calling test.
        ASSERT_TRUE(orvel::test::runEventsUntil([this] { return model->backgroundJobs() == 0; }));
    }

    // The delegate goes first because it holds a reference to the model's view. The
    // application-wide quit flag, which the delegate clears, is restored for later tests.
    void TearDown() override {
        delegate.reset();
        model.reset();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // A window not yet made counts as not shown.
    [[nodiscard]] bool onboardingShows() const {
        return delegate->onboarding().window() != nullptr && delegate->onboarding().window()->isVisible();
    }

    orvel::test::TempFolder folder;
    std::shared_ptr<test::FakeStatusItem::State> item = std::make_shared<test::FakeStatusItem::State>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateWithModelTest, TheLaunchShowsWhatTheStoredAccountCallsFor) {
    struct Case {
        const char* name;
        bool signedIn;
        bool tray;
        bool onboarding;
        bool popoverWindow;
    };
    const Case cases[] = {
        {"signed in, tray: nothing but the item", true, true, false, false},
        {"signed out, tray: the onboarding", false, true, true, false},
        // Without a tray the application shows itself one way only.
        {"signed in, no tray: the popover as a window", true, false, false, true},
        {"signed out, no tray: the onboarding alone", false, false, true, false},
    };
    // Each case relaunches from scratch and tears down at the end. gtest's own TearDown afterwards
    // resets pointers that are already empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(c.signedIn, c.tray);
        EXPECT_EQ(model->phase(), c.signedIn ? Phase::signedIn : Phase::signedOut);
        EXPECT_EQ(onboardingShows(), c.onboarding);
        EXPECT_EQ(delegate->popover()->isVisible(), c.popoverWindow);
        TearDown();
    }
}

}  // namespace
}  // namespace orvel::app
