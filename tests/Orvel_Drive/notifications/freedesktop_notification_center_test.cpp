#include "Orvel_Drive/notifications/freedesktop_notification_center.h"

#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/Orvel_Drive/notifications/fake_notification_server.h"

namespace orvel::app {
namespace {

using test::FakeNotificationServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the event loop until `done` holds; false when it never does (the
// timer only keeps a broken test from hanging).
bool spinUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(10'000);
    while (!done() && guard.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

Notification notification(std::string requestID, std::string action = "finder", std::string body = "body") {
    return Notification{"title", std::move(body), std::move(action), "thread", std::move(requestID)};
}

// A centre on the session bus that talks to a fake server under a name of
// this test's own, and records the answers to its posts and the clicks.
class FreedesktopNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    }

    std::unique_ptr<FreedesktopNotificationCenter> makeCenter(
        QDBusConnection connection = QDBusConnection::sessionBus()) {
        FreedesktopNotificationOptions options;
        options.actionLabel = QStringLiteral("Aç");
        options.service = service;
        auto center = std::make_unique<FreedesktopNotificationCenter>(std::move(connection), options);
        QObject::connect(center.get(), &FreedesktopNotificationCenter::postAnswered,
                         [this](const QString& requestID, uint serverID) {
                             answers.emplace_back(requestID.toStdString(), serverID);
                         });
        center->setActionHandler([this](const std::string& action) { clicks.push_back(action); });
        return center;
    }

    // Posts and waits until the server answered; the id it gave.
    uint postAndWait(FreedesktopNotificationCenter& center, const Notification& posted) {
        const std::size_t before = answers.size();
        center.post(posted);
        EXPECT_TRUE(spinUntil([&] { return answers.size() > before; })) << posted.requestID;
        return answers.empty() ? 0 : answers.back().second;
    }

    [[nodiscard]] static std::vector<uint> replacedIDs(const FakeNotificationServer& server) {
        std::vector<uint> ids;
        for (const auto& call : server.calls()) ids.push_back(call.replacesID);
        return ids;
    }

    QString service = FakeNotificationServer::uniqueServiceName();
    std::vector<std::pair<std::string, uint>> answers;
    std::vector<std::string> clicks;
};

TEST_F(FreedesktopNotificationCenterTest, PostsTitleBodyOneClickActionAndTheDesktopEntry) {
    FakeNotificationServer server(service, {QStringLiteral("actions")});
    auto center = makeCenter();
    const uint id = postAndWait(*center, Notification{"Хранилище заполнено", "Body text", "plans", "quota", "quota"});

    ASSERT_EQ(server.calls().size(), 1u);
    const FakeNotificationServer::NotifyCall& call = server.calls().front();
    EXPECT_EQ(call.appName, QStringLiteral("Orvel Drive"));
    EXPECT_EQ(call.replacesID, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Хранилище заполнено"));
    EXPECT_EQ(call.body, QStringLiteral("Body text"));
    EXPECT_EQ(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Aç")}));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.orvel.drive"));
    EXPECT_EQ(call.expireTimeout, -1);
    EXPECT_EQ(id, server.lastID());
    EXPECT_NE(id, 0u);
}

TEST_F(FreedesktopNotificationCenterTest, PostingARequestIDAgainReplacesItsNotificationUntilTheServerClosesIt) {
    FakeNotificationServer server(service, {});
    auto center = makeCenter();
    const uint quota = postAndWait(*center, notification("quota"));
    postAndWait(*center, notification("quota"));
    const uint plan = postAndWait(*center, notification("plan"));
    server.close(quota);
    // The server sent the close before it answers this post.
    postAndWait(*center, notification("firstSync"));
    postAndWait(*center, notification("quota"));
    // Twice in a row: the second waits for the first's id.
    center->post(notification("plan"));
    center->post(notification("plan"));
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 7; }));

    EXPECT_THAT(replacedIDs(server), ElementsAre(0u, quota, 0u, 0u, 0u, plan, plan));
}

TEST_F(FreedesktopNotificationCenterTest, EscapesBodiesOnlyForServersThatRenderMarkupAndAsksThemOnce) {
    struct Case {
        QStringList capabilities;
        QString body;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("actions"), QStringLiteral("body-markup")},
         QStringLiteral("&lt;b&gt;Q&amp;A&lt;/b&gt; \"x\" 'y'.txt")},
        {{QStringLiteral("actions"), QStringLiteral("body-hyperlinks")}, QStringLiteral("<b>Q&A</b> \"x\" 'y'.txt")},
    };
    for (const Case& testCase : cases) {
        service = FakeNotificationServer::uniqueServiceName();
        FakeNotificationServer server(service, testCase.capabilities);
        auto center = makeCenter();
        const Notification marked{"<i>title</i>", "<b>Q&A</b> \"x\" 'y'.txt", "finder", "thread", "a"};
        center->post(marked);
        center->post(notification("b"));
        answers.clear();
        ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
        postAndWait(*center, notification("c"));

        ASSERT_EQ(server.calls().size(), 3u);
        EXPECT_EQ(server.calls()[0].body, testCase.body) << testCase.capabilities.join(',').toStdString();
        EXPECT_EQ(server.calls()[0].summary, QStringLiteral("<i>title</i>")) << "titles are plain text";
        EXPECT_EQ(server.capabilityCalls(), 1);
    }
}

TEST_F(FreedesktopNotificationCenterTest, AClickOnOurNotificationRunsTheHandlerWithItsLatestAction) {
    FakeNotificationServer server(service, {});
    auto center = makeCenter();
    const uint first = postAndWait(*center, notification("conflict.c1", "reveal:c1"));
    const uint second = postAndWait(*center, notification("plan", "plans"));
    server.click(first);
    ASSERT_TRUE(spinUntil([&] { return clicks.size() == 1; }));
    postAndWait(*center, notification("conflict.c1", "reveal:c1-renamed"));
    server.click(first);
    server.click(second);
    ASSERT_TRUE(spinUntil([&] { return clicks.size() == 3; }));
    EXPECT_THAT(clicks, ElementsAre("reveal:c1", "reveal:c1-renamed", "plans"));
}

TEST_F(FreedesktopNotificationCenterTest, IgnoresClicksOnIDsItDidNotPostAndFromConnectionsThatDoNotOwnTheName) {
    FakeNotificationServer server(service, {});
    auto center = makeCenter();
    const uint ours = postAndWait(*center, notification("quota", "plans"));

    server.click(ours + 100);                         // another program's notification
    server.click(ours, QStringLiteral("other-key"));  // an action we never offered
    // Another connection on the bus sends the click to us directly and to everyone.
    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    const QString path = QString::fromLatin1(FreedesktopNotificationCenter::objectPath);
    const QString interface = QString::fromLatin1(FreedesktopNotificationCenter::interfaceName);
    QDBusMessage targeted = QDBusMessage::createTargetedSignal(QDBusConnection::sessionBus().baseService(), path,
                                                               interface, QStringLiteral("ActionInvoked"));
    targeted << QVariant::fromValue<uint>(ours) << QStringLiteral("default");
    QDBusMessage broadcast = QDBusMessage::createSignal(path, interface, QStringLiteral("ActionInvoked"));
    broadcast << QVariant::fromValue<uint>(ours) << QStringLiteral("default");
    ASSERT_TRUE(impostor.send(targeted) && impostor.send(broadcast));
    // A round trip to the bus: its signals are on their way to us before the server's click below.
    EXPECT_TRUE(impostor.interface()->isServiceRegistered(service).value());
    QDBusConnection::disconnectFromBus(impostor.name());

    // A closed notification is forgotten: a late click on it does nothing.
    const uint closed = postAndWait(*center, notification("firstSync", "finder"));
    server.close(closed);
    server.click(closed);
    // The one click that counts, sent last by the server itself.
    server.click(ours);
    ASSERT_TRUE(spinUntil([&] { return !clicks.empty(); }));
    postAndWait(*center, notification("barrier"));
    EXPECT_THAT(clicks, ElementsAre("plans"));
}

TEST_F(FreedesktopNotificationCenterTest, ANewServerKnowsNoneOfTheEarlierIDsAndIsAskedForItsCapabilities) {
    auto center = makeCenter();
    FakeNotificationServer first(service, {});
    const uint earlier = postAndWait(*center, notification("quota", "plans"));
    first.releaseName();  // still on the bus, no longer the server
    FakeNotificationServer second(service, {QStringLiteral("body-markup")});
    // The bus tells us of the new owner before the new server's answer to this.
    const uint fresh = postAndWait(*center, notification("firstSync", "finder"));
    postAndWait(*center, notification("quota", "plans", "a&b"));

    ASSERT_EQ(second.calls().size(), 2u);
    EXPECT_EQ(second.calls().back().replacesID, 0u);
    EXPECT_EQ(second.calls().back().body, QStringLiteral("a&amp;b"));
    EXPECT_EQ(second.capabilityCalls(), 1);

    // Both servers number from 1: the same id means a different notification
    // depending on who sends the click.
    ASSERT_EQ(earlier, fresh);
    first.click(earlier);
    second.click(fresh);
    ASSERT_TRUE(spinUntil([&] { return !clicks.empty(); }));
    postAndWait(*center, notification("barrier"));
    EXPECT_THAT(clicks, ElementsAre("finder"));
}

TEST_F(FreedesktopNotificationCenterTest, WithoutAServerPostsAreDroppedAndNothingWaits) {
    auto center = makeCenter();  // nobody owns the name
    center->post(notification("quota"));
    center->post(notification("plan"));
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
    EXPECT_THAT(answers,
                ElementsAre(std::pair<std::string, uint>{"quota", 0}, std::pair<std::string, uint>{"plan", 0}));

    // A connection that never reached a bus fails the same way.
    auto unconnected = makeCenter(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/orvel-bus"), QStringLiteral("nowhere")));
    unconnected->post(notification("firstSync"));
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers.back(), (std::pair<std::string, uint>{"firstSync", 0}));
    EXPECT_THAT(clicks, IsEmpty());
}

TEST(NotificationMarkup, EscapesTheThreeCharactersMarkupReadsAndNothingElse) {
    EXPECT_EQ(escapeNotificationMarkup(QStringLiteral("a<b>&c;\"'Ä")), QStringLiteral("a&lt;b&gt;&amp;c;\"'Ä"));
    EXPECT_EQ(escapeNotificationMarkup(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_EQ(escapeNotificationMarkup(QString()), QString());
}

}  // namespace
}  // namespace orvel::app
