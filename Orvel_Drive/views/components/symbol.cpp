#include "Orvel_Drive/views/components/symbol.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>

namespace orvel::app {
namespace {

const QHash<QString, QStringList>& iconNames() {
    static const QHash<QString, QStringList> names{
        {"checkmark", {"object-select-symbolic", "object-select"}},
        {"arrow.up", {"go-up-symbolic", "go-up"}},
        {"arrow.down", {"go-down-symbolic", "go-down"}},
        {"arrow.clockwise", {"view-refresh-symbolic", "view-refresh"}},
        {"arrow.triangle.2.circlepath", {"emblem-synchronizing-symbolic", "emblem-synchronizing"}},
        {"exclamationmark", {"emblem-important-symbolic", "emblem-important"}},
        {"exclamationmark.triangle.fill", {"dialog-warning-symbolic", "dialog-warning"}},
        {"pause.fill", {"media-playback-pause-symbolic", "media-playback-pause"}},
        {"play.fill", {"media-playback-start-symbolic", "media-playback-start"}},
        {"wifi.slash", {"network-wireless-offline-symbolic", "network-offline"}},
        {"person.crop.circle", {"avatar-default-symbolic", "avatar-default"}},
        {"person.crop.circle.badge.questionmark", {"avatar-default-symbolic", "avatar-default"}},
        {"person.fill", {"avatar-default-symbolic", "avatar-default"}},
        {"person.3.fill", {"system-users-symbolic", "system-users"}},
        {"folder", {"folder-symbolic", "folder"}},
        {"folder.fill", {"folder-symbolic", "folder"}},
        {"globe", {"web-browser-symbolic", "web-browser"}},
        {"ellipsis.circle", {"view-more-symbolic", "view-more"}},
        {"photo.fill", {"image-x-generic-symbolic", "image-x-generic"}},
        {"music.note", {"audio-x-generic-symbolic", "audio-x-generic"}},
        {"archivebox.fill", {"package-x-generic-symbolic", "package-x-generic"}},
        {"doc.text.fill", {"text-x-generic-symbolic", "text-x-generic"}},
        {"doc.fill", {"x-office-document-symbolic", "x-office-document"}},
        {"chevron.left.forwardslash.chevron.right", {"text-x-script-symbolic", "text-x-script"}},
        {"xmark", {"window-close-symbolic", "window-close"}},
        {"magnifyingglass", {"edit-find-symbolic", "edit-find"}},
        {"clock.arrow.circlepath", {"document-open-recent-symbolic", "document-open-recent"}},
        {"gearshape", {"preferences-system-symbolic", "preferences-system"}},
        {"info.circle", {"dialog-information-symbolic", "dialog-information"}},
    };
    return names;
}

bool themeExists(const QString& theme) {
    for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(QDir(path).filePath(theme + "/index.theme"))) return true;
    }
    return false;
}

QIcon themeIcon(const QString& symbol) {
    ensureIconTheme();
    for (const QString& name : freedesktopIconNames(symbol)) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    return {};
}

// Every opaque pixel of `image` in `tint`, keeping the image's coverage.
QImage tinted(QImage image, const QColor& tint) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

}  // namespace

QStringList freedesktopIconNames(const QString& symbol) { return iconNames().value(symbol); }

void ensureIconTheme() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    if (!QIcon::themeName().isEmpty() && themeExists(QIcon::themeName())) return;
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        if (themeExists(theme)) {
            QIcon::setThemeName(theme);
            return;
        }
    }
}

bool hasThemeIcon(const QString& symbol) { return !themeIcon(symbol).isNull(); }

QPixmap symbolPixmap(const QString& symbol, int pixels, const QColor& tint, double devicePixelRatio) {
    pixels = std::max(1, pixels);
    const int devicePixels = std::max(1, static_cast<int>(std::lround(pixels * devicePixelRatio)));
    QImage image;
    if (const QIcon icon = themeIcon(symbol); !icon.isNull()) {
        image = icon.pixmap(QSize(devicePixels, devicePixels)).toImage();
        if (image.size() != QSize(devicePixels, devicePixels)) {
            image = image.scaled(devicePixels, devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        image = tinted(image, tint);
    }
    if (image.isNull()) {
        image = QImage(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSymbolGlyph(painter, QRectF(0, 0, devicePixels, devicePixels), symbol, tint);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace orvel::app
