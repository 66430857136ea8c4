/*
 * Tests routeNotifications, which connects notification actions given to the notifier's handle to
 * the routes. Each action is queued on the event loop and runs only when events are processed,
 * tied to a context object. SilentCenter posts nothing and keeps no action handler.
 */
#include "Orvel_Drive/app/notification_routes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvel::app {
namespace {

class SilentCenter final : public NotificationCenter {
public:
    void post(const Notification&) override {}
    void setActionHandler(ActionHandler) override {}
};

class NotificationRoutesTest : public ::testing::Test {
protected:
    NotificationRoutesTest() {
        routeNotifications(notifier, *context,
                           NotificationRoutes{
                               .openInFinder = [this] { calls.emplace_back("finder"); },
                               .reveal = [this](const std::string& id) { calls.push_back("reveal " + id); },
                               .openPage = [this](const URL& page) { calls.push_back("page " + page.text); },
                               .baseURL = *URL::parse("https://drive.example.com/app/"),
                           });
    }

    Notifier notifier{std::nullopt, LocalizationTable(), std::make_shared<SilentCenter>()};
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::vector<std::string> calls;
};

// "plans" opens the settings page under the base URL, and "reveal:" passes on the ID after the
// colon. Actions run in the order they were handled.
TEST_F(NotificationRoutesTest, EachClickLeadsWhereItSaysOnTheNextTurnOfTheLoop) {
    notifier.handle("finder");
    notifier.handle("plans");
    notifier.handle("reveal:item-7");
    EXPECT_TRUE(calls.empty()) << "never inside the notification centre's own call";

    QCoreApplication::processEvents();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"finder", "page https://drive.example.com/app/settings", "reveal item-7"}));
}

// Destroying the context drops the action queued before it as well as any handled after it.
TEST_F(NotificationRoutesTest, ClicksAfterTheApplicationWentDoNothing) {
    notifier.handle("finder");
    context.reset();
    notifier.handle("reveal:item-7");
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace orvel::app
