/*
 * Provides the workspace over Qt's desktop services and the session bus. inspect turns away any
 * path that couldRunCode flags, and open hands the file's absolute URL to the desktop. select asks
 * the file manager over D-Bus to show items, and it opens the first item's folder when there is no
 * bus or the call fails. Notification settings start as a detached program chosen for the current
 * desktop.
 */
#include "Orvel_Drive/desktop/desktop_workspace.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <system_error>

#include "Orvel_Drive/desktop/could_run_code.h"
#include "Orvel_Drive/desktop/notification_settings.h"
#include "Orvel_Drive/desktop/web_page.h"
#include "common/http/percent_encoding.h"

namespace orvel::app {
namespace {

QUrl localFileURL(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path.native())));
}

std::filesystem::path absolutePath(const std::filesystem::path& path) {
    std::error_code ignored;
    // If absolute fails, the path is used as given.
    std::filesystem::path result = std::filesystem::absolute(path, ignored);
    return result.empty() ? path : result;
}

bool openFolderOf(const std::filesystem::path& path) {
    // This opens the parent folder, not the item itself.
    return QDesktopServices::openUrl(localFileURL(absolutePath(path).parent_path()));
}

}  // namespace

std::string fileURI(const std::filesystem::path& path) {
    // lexically_normal folds "." and ".." first, so "/a/./b/../c" becomes "/a/c" before encoding.
    // The characters "-._~/" are passed as the set to keep.
    return "file://" + percentEncode(absolutePath(path).lexically_normal().native(), "-._~/");
}

DesktopWorkspace::DesktopWorkspace(QDBusConnection sessionBus)
    : bus_(std::move(sessionBus)), pendingReplies_(std::make_unique<QObject>()) {}

DesktopWorkspace::~DesktopWorkspace() = default;

std::optional<OpenableFile> DesktopWorkspace::inspect(const std::filesystem::path& path) const {
    // Anything couldRunCode flags gives nullopt, including a file that could not be inspected.
    if (couldRunCode(path)) return std::nullopt;
    return OpenableFile{path};
}

bool DesktopWorkspace::open(const OpenableFile& file) {
    return QDesktopServices::openUrl(localFileURL(absolutePath(file.path)));
}

bool DesktopWorkspace::openURL(const URL& url) { return openWebPage(url); }

void DesktopWorkspace::select(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) return;
    std::filesystem::path first = paths.front();
    if (!bus_.isConnected()) {
        static_cast<void>(openFolderOf(first));
        return;
    }
    QStringList uris;
    for (const std::filesystem::path& path : paths) uris << QString::fromStdString(fileURI(path));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the URI list and a startup id, which is sent empty.
    call << uris << QString();
    // The call is asynchronous, so select returns without waiting for the file manager.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), pendingReplies_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [first](QDBusPendingCallWatcher* reply) {
        // On an error only the first path's folder is opened.
        if (reply->isError()) static_cast<void>(openFolderOf(first));
        reply->deleteLater();
    });
}

bool DesktopWorkspace::openNotificationSettings() {
    auto find = [](std::string_view name) -> std::optional<std::filesystem::path> {
        // The program is looked up on PATH, and the result is converted with the local file name
        // encoding.
        QString found = QStandardPaths::findExecutable(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (found.isEmpty()) return std::nullopt;
        return std::filesystem::path(QFile::encodeName(found).toStdString());
    };
    std::optional<ProgramCall> call =
        notificationSettingsCall(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(), find);
    if (!call) return false;
    QStringList arguments;
    for (const std::string& argument : call->arguments) arguments << QString::fromStdString(argument);
    // The program runs detached and is not waited on; true means only that it started.
    return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(call->program.native())), arguments);
}

}  // namespace orvel::app
