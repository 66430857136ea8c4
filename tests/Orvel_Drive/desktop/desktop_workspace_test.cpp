/*
 * Tests DesktopWorkspace and DesktopURLOpener, which hand files, folders and web pages to the
 * desktop, plus notificationSettingsCall. HandedOverURLs replaces Qt's URL handlers, so nothing
 * really opens and each handover is recorded with its thread. inspect() turns a path into an
 * OpenableFile only for a document or folder, and open() hands it over without looking again.
 * openURL() and the opener accept only http and https text. select() asks the FileManager1 service
 * to show items and opens the parent folder when that call fails, when no such service exists, or
 * when there is no bus.
 */
#include "Orvel_Drive/desktop/desktop_workspace.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Orvel_Drive/desktop/desktop_url_opener.h"
#include "Orvel_Drive/desktop/notification_settings.h"
#include "tests/Orvel_Drive/desktop/event_wait.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

namespace fs = std::filesystem;

// Takes the place of the desktop's handlers for file, http and https URLs
// and keeps what was handed over.
class HandedOverURLs : public QObject {
    Q_OBJECT

public:
    // QDesktopServices routes openUrl for these schemes to take(), so the tests see every handover
    // instead of programs being launched.
    HandedOverURLs() {
        for (const char* scheme : {"file", "http", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
        }
    }
    // Restores the default handlers so that a later openUrl does not reach this object after it is
    // destroyed.
    ~HandedOverURLs() override {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    std::vector<QUrl> urls;
    // The thread each was handed over on.
    std::vector<QThread*> threads;

public slots:
    // Records the calling thread too, so a test can check that a call made from a worker arrived
    // on the GUI thread.
    void take(const QUrl& url) {
        urls.push_back(url);
        threads.push_back(QThread::currentThread());
    }
};

// org.freedesktop.FileManager1 on a connection of its own, answering
// ShowItems or failing it. The name is one for the whole bus, so the tests
// that own it or need it free run alone.
class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // A private named connection lets the fake own the well-known name apart from the connection
    // the workspace uses; registered stays false if either the object path or the name cannot be
    // taken.
    explicit FakeFileManager(bool fails)
        : fails_(fails), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
        registered = bus_.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                         QDBusConnection::ExportAllSlots) &&
                     bus_.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    ~FakeFileManager() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(connectionName);
    }

    bool registered = false;
    std::vector<QStringList> shown;
    std::vector<QString> startupIDs;

public slots:
    // Records the call before answering; with fails_ set it sends an error reply, which the
    // workspace must treat as a failure.
    void ShowItems(const QStringList& uris, const QString& startupID) {
        shown.push_back(uris);
        startupIDs.push_back(startupID);
        if (fails_) sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }

private:
    // One fixed connection name, so only one fake can exist at a time.
    static constexpr const char* connectionName = "fake-file-manager";
    bool fails_;
    QDBusConnection bus_;
};

// Tests that need a real bus skip when this is false.
bool hasSessionBus() { return QDBusConnection::sessionBus().isConnected(); }

QUrl folderURL(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

TEST(DesktopWorkspace, InspectionPassesDocumentsAndFoldersButNeverWhatCouldRun) {
    test::TempFolder folder;
    std::ofstream(folder / "Report 2024.txt") << "figures\n";
    std::ofstream(folder / "install.sh") << "echo hi\n";
    std::ofstream(folder / "run-me") << "#!/bin/sh\n";
    fs::create_directory(folder / "Photos");
    HandedOverURLs handedOver;
    // A QDBusConnection under a name never connected is not connected, so this workspace cannot
    // reach a file manager.
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no-bus")));

    EXPECT_EQ(workspace.inspect(folder / "Report 2024.txt"), OpenableFile{folder / "Report 2024.txt"});
    EXPECT_EQ(workspace.inspect(folder / "Photos"), OpenableFile{folder / "Photos"});
    // A script extension, or a script start even with no execute bit, keeps a file from being
    // opened.
    EXPECT_EQ(workspace.inspect(folder / "install.sh"), std::nullopt);
    EXPECT_EQ(workspace.inspect(folder / "run-me"), std::nullopt);
    EXPECT_EQ(workspace.inspect(folder / "missing.txt"), std::nullopt) << "what cannot be inspected is not opened";
    EXPECT_TRUE(handedOver.urls.empty()) << "inspecting opens nothing";

    // Each OpenableFile comes from inspect(); the handovers arrive in call order.
    EXPECT_TRUE(workspace.open(*workspace.inspect(folder / "Report 2024.txt")));
    EXPECT_TRUE(workspace.open(*workspace.inspect(folder / "Photos")));
    ASSERT_EQ(handedOver.urls.size(), 2u);
    EXPECT_EQ(handedOver.urls[0].toLocalFile().toStdString(), (folder / "Report 2024.txt").string());
    EXPECT_EQ(handedOver.urls[1].toLocalFile().toStdString(), (folder / "Photos").string());
}

// Handing over happens on the GUI thread; a file under the drive's folder may
// be anything by then (here: gone), and handing over does not look again.
TEST(DesktopWorkspace, HandingOverDoesNotTouchTheFile) {
    test::TempFolder folder;
    HandedOverURLs handedOver;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no-bus")));
    EXPECT_TRUE(workspace.open(OpenableFile{folder / "gone.txt"}));
    ASSERT_EQ(handedOver.urls.size(), 1u);
    EXPECT_EQ(handedOver.urls[0].toLocalFile().toStdString(), (folder / "gone.txt").string());
}

TEST(DesktopWorkspace, OpensOnlyWebPages) {
    struct Case {
        std::string text;
        bool opens;
    };
    // Only http and https pass, including a loopback address with a port; file, ftp and custom
    // schemes are refused.
    const Case cases[] = {
        {"https://drive.orvel.example/plans?from=app", true},
        {"http://127.0.0.1:8080/", true},
        {"ftp://files.example/x", false},
        {"file://localhost/etc/passwd", false},
        {"x-settings://notifications", false},
    };
    HandedOverURLs handedOver;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no-bus")));
    DesktopURLOpener opener;
    for (const Case& example : cases) {
        std::optional<URL> url = URL::parse(example.text);
        ASSERT_TRUE(url) << example.text;
        handedOver.urls.clear();
        EXPECT_EQ(workspace.openURL(*url), example.opens) << example.text;
        EXPECT_EQ(opener.open(*url), example.opens) << example.text;
        // Each accepted URL is handed over twice, once by the workspace and once by the opener,
        // both with the exact original text.
        ASSERT_EQ(handedOver.urls.size(), example.opens ? 2u : 0u) << example.text;
        for (const QUrl& handed : handedOver.urls) EXPECT_EQ(handed.toString().toStdString(), example.text);
    }
}

// The sign-in opens its page from a worker; the desktop's services belong to
// the GUI thread.
TEST(DesktopWorkspace, TheSignInPageIsHandedOverOnTheGUIThread) {
    HandedOverURLs handedOver;
    const URL page = *URL::parse("https://drive.orvel.example/oauth/authorize?state=s");
    bool handed = false;
    // open() returns true on the worker before anything is handed over; the handover is queued for
    // the GUI thread and appears only once the event loop runs.
    std::thread worker([&] { handed = DesktopURLOpener().open(page); });
    worker.join();
    EXPECT_TRUE(handed);
    ASSERT_TRUE(test::runEventsUntil([&] { return !handedOver.urls.empty(); }));
    EXPECT_EQ(handedOver.urls[0].toString().toStdString(), page.text);
    // The handler ran on this thread, the GUI thread, not on the worker.
    EXPECT_EQ(handedOver.threads[0], QThread::currentThread());

    // What is no web page is refused at once, on any thread.
    const URL other = *URL::parse("ftp://files.example/x");
    // The refusal comes straight back from the call, with no event loop needed.
    std::thread refusing([&] { handed = DesktopURLOpener().open(other); });
    refusing.join();
    EXPECT_FALSE(handed);
}

TEST(DesktopWorkspace, ChecksTheSchemeOfTheTextItHandsOver) {
    // A value whose fields claim https while its text is something else.
    URL forged = *URL::parse("https://drive.orvel.example/");
    // Only the text is overwritten, so the parsed fields still say https; both callers must check
    // the text itself and refuse it.
    forged.text = "file:///home/user/.ssh/id_ed25519";
    HandedOverURLs handedOver;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no-bus")));
    EXPECT_FALSE(workspace.openURL(forged));
    EXPECT_FALSE(DesktopURLOpener().open(forged));
    EXPECT_TRUE(handedOver.urls.empty());
}

TEST(FileManagerSelectionExclusive, SelectsInTheFileManagerWithEncodedURIs) {
    if (!hasSessionBus()) GTEST_SKIP() << "no session bus";
    FakeFileManager fileManager(false);
    ASSERT_TRUE(fileManager.registered);
    HandedOverURLs handedOver;
    DesktopWorkspace workspace;

    // Paths with spaces, non-ASCII letters, "#" and "%" must reach the file manager as
    // percent-encoded file URIs, e.g. "%" becomes %25 and "Ş" its UTF-8 bytes %C5%9E.
    workspace.select({"/home/user/Orvel Drive/Personal/Tax return.pdf", "/home/user/Orvel Drive/Şəkil #1 100%.png"});

    ASSERT_TRUE(test::runEventsUntil([&] { return !fileManager.shown.empty(); }));
    EXPECT_EQ(fileManager.shown[0], (QStringList{
                                        "file:///home/user/Orvel%20Drive/Personal/Tax%20return.pdf",
                                        "file:///home/user/Orvel%20Drive/%C5%9E%C9%99kil%20%231%20100%25.png",
                                    }));
    // The startup id is sent as an empty string.
    EXPECT_EQ(fileManager.startupIDs[0], QString());
    // When the file manager succeeds, no folder is opened.
    EXPECT_TRUE(handedOver.urls.empty());
}

TEST(FileManagerSelectionExclusive, OpensTheFolderWhenTheFileManagerFails) {
    if (!hasSessionBus()) GTEST_SKIP() << "no session bus";
    FakeFileManager fileManager(true);
    ASSERT_TRUE(fileManager.registered);
    HandedOverURLs handedOver;
    DesktopWorkspace workspace;

    workspace.select({"/home/user/Orvel Drive/Shared/a.txt", "/home/user/Orvel Drive/b.txt"});

    // After the error reply only the first path's parent folder is opened, even though the second
    // path lies in another folder.
    ASSERT_TRUE(test::runEventsUntil([&] { return !handedOver.urls.empty(); }));
    // The file manager was asked exactly once, with no retry after its error.
    EXPECT_EQ(fileManager.shown.size(), 1u);
    EXPECT_EQ(handedOver.urls, std::vector<QUrl>{folderURL("/home/user/Orvel Drive/Shared")});
}

TEST(FileManagerSelectionExclusive, OpensTheFolderWithoutAFileManager) {
    if (!hasSessionBus()) GTEST_SKIP() << "no session bus";
    // Skipped where the bus could start a real file manager, since the call would then not fail.
    QStringList activatable = QDBusConnection::sessionBus().interface()->activatableServiceNames();
    if (activatable.contains(QStringLiteral("org.freedesktop.FileManager1"))) {
        GTEST_SKIP() << "this session can start a real file manager";
    }
    HandedOverURLs handedOver;
    DesktopWorkspace workspace;

    workspace.select({"/home/user/Orvel Drive/Personal/a.txt"});

    ASSERT_TRUE(test::runEventsUntil([&] { return !handedOver.urls.empty(); }));
    EXPECT_EQ(handedOver.urls, std::vector<QUrl>{folderURL("/home/user/Orvel Drive/Personal")});
}

TEST(DesktopWorkspace, OpensTheFolderAtOnceWithoutASessionBus) {
    HandedOverURLs handedOver;
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("no-bus")));
    // Without a bus the folder opens during select() itself, with no event loop; the empty
    // selection after it opens nothing.
    workspace.select({"/srv/drive/x.txt"});
    workspace.select({});
    EXPECT_EQ(handedOver.urls, std::vector<QUrl>{folderURL("/srv/drive")});
}

TEST(NotificationSettingsCall, PicksTheInstalledSettingsOfTheCurrentDesktop) {
    struct Case {
        std::string currentDesktop;
        std::vector<std::string> installed;
        std::optional<ProgramCall> call;
    };
    // A desktop matches when any colon-separated part of currentDesktop names it, e.g.
    // "ubuntu:GNOME" or "Unknown:KDE"; KDE prefers systemsettings to systemsettings5; another
    // desktop's tool, an empty desktop or an unknown one give nothing.
    const Case cases[] = {
        {"GNOME", {"gnome-control-center"}, ProgramCall{"/bin/gnome-control-center", {"notifications"}}},
        {"ubuntu:GNOME", {"gnome-control-center"}, ProgramCall{"/bin/gnome-control-center", {"notifications"}}},
        {"KDE", {"systemsettings", "systemsettings5"}, ProgramCall{"/bin/systemsettings", {"kcm_notifications"}}},
        {"KDE", {"systemsettings5"}, ProgramCall{"/bin/systemsettings5", {"kcm_notifications"}}},
        {"XFCE", {"xfce4-notifyd-config"}, ProgramCall{"/bin/xfce4-notifyd-config", {}}},
        {"Unknown:KDE", {"systemsettings"}, ProgramCall{"/bin/systemsettings", {"kcm_notifications"}}},
        {"GNOME", {"systemsettings"}, std::nullopt},
        {"KDE", {}, std::nullopt},
        {"", {"gnome-control-center"}, std::nullopt},
        {"sway", {"gnome-control-center"}, std::nullopt},
    };
    for (const Case& example : cases) {
        // Finds a program only among the case's installed names, under /bin, so the result does
        // not depend on the machine running the test.
        auto find = [&](std::string_view name) -> std::optional<fs::path> {
            for (const std::string& installed : example.installed) {
                if (installed == name) return fs::path("/bin") / installed;
            }
            return std::nullopt;
        };
        EXPECT_EQ(notificationSettingsCall(example.currentDesktop, find), example.call) << example.currentDesktop;
    }
}

}  // namespace
}  // namespace orvel::app

#include "desktop_workspace_test.moc"
