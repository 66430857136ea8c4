/*
 * Exercises SingleInstance, which keeps one running copy per D-Bus service name. claim() either
 * owns the name or, when another instance holds it, reports runningElsewhere and makes the holder
 * emit reopenRequested. replace() instead asks the holder to hand over through handOverRequested,
 * and runs its callback only once the name is its own. The fixture gives each instance a private
 * session-bus connection and a name unique to the process and the test. serviceNameFor turns an
 * application group into a valid bus name.
 */
#include "Orvel_Drive/app/single_instance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "tests/Orvel_Drive/desktop/event_wait.h"

namespace orvel::app {
namespace {

// Each instance speaks over a connection of its own, as separate processes
// would; the name is the test's own so runs never meet.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        // Static and atomic, so each SetUp in this process gets a fresh suffix; with the process
        // id added, repeated tests and concurrent test binaries on one bus do not share a name.
        static std::atomic<int> counter = 0;
        serviceName = QStringLiteral("com.orvel.drive.test.p%1.n%2")
                          .arg(QCoreApplication::applicationPid())
                          .arg(counter.fetch_add(1));
    }

    // Opens a separate named connection so two SingleInstance objects look like two processes to
    // the bus; the connection name builds on serviceName, so it is unique per test, and it is
    // recorded for TearDown.
    QDBusConnection connection(const QString& tag) {
        const QString name = serviceName + "." + tag;
        opened.append(name);
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    // Closes each connection opened through connection() in this test, so none outlives it.
    void TearDown() override {
        for (const QString& name : opened) QDBusConnection::disconnectFromBus(name);
    }

    QString serviceName;
    QStringList opened;
};

TEST_F(SingleInstanceTest, ASecondLaunchAsksTheFirstToReopenAndStandsDown) {
    SingleInstance first(connection("first"), serviceName);
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });
    ASSERT_EQ(first.claim(), SingleInstance::Claim::owned);

    SingleInstance second(connection("second"), serviceName);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::runningElsewhere);
    // The reopen request travels over the bus asynchronously, so the event loop runs until the
    // first instance's handler has counted it, exactly once.
    EXPECT_TRUE(test::runEventsUntil([&] { return reopens == 1; }));
}

TEST_F(SingleInstanceTest, ARelaunchTakesTheNameOnlyAfterTheRunningOneLetsGo) {
    QDBusConnection oldBus = connection("old");
    SingleInstance old(oldBus, serviceName);
    bool handOverAsked = false;
    QObject::connect(&old, &SingleInstance::handOverRequested, [&] { handOverAsked = true; });
    ASSERT_EQ(old.claim(), SingleInstance::Claim::owned);

    QDBusConnection newBus = connection("new");
    SingleInstance replacement(newBus, serviceName);
    bool acquired = false;
    // replace() reports that the request was made; the callback is held back while another
    // connection owns the name.
    ASSERT_TRUE(replacement.replace([&] { acquired = true; }));
    ASSERT_TRUE(test::runEventsUntil([&] { return handOverAsked; }));
    EXPECT_FALSE(acquired) << "the old instance still runs";
    // The name still belongs to the old connection's unique name: the replacement did not take it
    // from the running instance.
    EXPECT_EQ(oldBus.interface()->serviceOwner(serviceName).value(), oldBus.baseService());

    // The old instance quits, and the bus takes its name back.
    ASSERT_TRUE(oldBus.interface()->unregisterService(serviceName).value());
    // Once the old owner releases the name, the bus passes it to the waiting replacement, which
    // then runs its callback.
    EXPECT_TRUE(test::runEventsUntil([&] { return acquired; }));
    EXPECT_EQ(newBus.interface()->serviceOwner(serviceName).value(), newBus.baseService());
}

TEST_F(SingleInstanceTest, AReplacementWithNobodyToReplaceStartsAtOnce) {
    SingleInstance alone(connection("alone"), serviceName);
    bool acquired = false;
    // With no current owner the name is taken at once and the callback runs before replace()
    // returns, so no event loop is needed.
    ASSERT_TRUE(alone.replace([&] { acquired = true; }));
    EXPECT_TRUE(acquired);
}

}  // namespace
}  // namespace orvel::app

namespace orvel::app {
namespace {

// The application's own group and an empty group both give the base name; any other group is
// appended, with characters a bus name element cannot hold turned into underscores, an empty
// element becoming "_" and an element starting with a digit prefixed by "_", e.g. "group.2fa..x y"
// ends in "group._2fa._.x_y".
TEST(SingleInstanceName, IsTheApplicationsOwnForItsGroupAndAValidBusNameForAnyOther) {
    const std::vector<std::pair<QString, QString>> cases{
        {"group.com.orvel.drive", "com.orvel.drive"},
        {"", "com.orvel.drive"},
        {"group.com.orvel.drive.demo", "com.orvel.drive.group.com.orvel.drive.demo"},
        {"group.2fa..x y", "com.orvel.drive.group._2fa._.x_y"},
    };
    for (const auto& [group, expected] : cases) {
        EXPECT_EQ(SingleInstance::serviceNameFor(group), expected) << group.toStdString();
    }
}

}  // namespace
}  // namespace orvel::app
