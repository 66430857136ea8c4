#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <string>

#include "Orvel_Drive/desktop/workspace.h"

namespace orvel::app {

// The workspace of a freedesktop session: files and pages go to the default
// programs through QDesktopServices, selections to the file manager's
// org.freedesktop.FileManager1 service on the session bus.
class DesktopWorkspace final : public Workspace {
public:
    explicit DesktopWorkspace(QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~DesktopWorkspace() override;
    DesktopWorkspace(const DesktopWorkspace&) = delete;
    DesktopWorkspace& operator=(const DesktopWorkspace&) = delete;

    [[nodiscard]] std::optional<OpenableFile> inspect(const std::filesystem::path& path) const override;
    [[nodiscard]] bool open(const OpenableFile& file) override;
    [[nodiscard]] bool openURL(const URL& url) override;
    // Returns at once; the file manager answers later, and its failure opens
    // the folder then. Nothing happens after the workspace is gone.
    void select(const std::vector<std::filesystem::path>& paths) override;
    [[nodiscard]] bool openNotificationSettings() override;

private:
    QDBusConnection bus_;
    // Parent of the file manager's replies still awaited.
    std::unique_ptr<QObject> pendingReplies_;
};

// "file://" and the absolute path with every byte outside the URI's
// unreserved characters and "/" percent-encoded, so spaces, "#", "%" and
// names that are not UTF-8 all survive.
[[nodiscard]] std::string fileURI(const std::filesystem::path& path);

}  // namespace orvel::app
