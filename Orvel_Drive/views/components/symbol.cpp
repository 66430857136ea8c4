/*
 * Turns a symbol name into a tinted pixmap. The name maps through a fixed table to a freedesktop
 * icon name, whose "-symbolic" variant is loaded from the current icon theme, checked to be one
 * colour, scaled to device pixels and recoloured in the tint. When any step yields nothing,
 * drawSymbolGlyph paints a hand-drawn picture instead. Before each theme look-up, themeIcon calls
 * ensureIconTheme, which does its work only on the first call, giving Qt search paths and a theme
 * when the platform sets none.
 */
#include "Orvel_Drive/views/components/symbol.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>

namespace orvel::app {
namespace {

// A symbol missing from this table gets an empty name, so themeIcon returns a null icon and
// symbolPixmap falls back to the glyph. Several symbols share one icon name.
const QHash<QString, QString>& iconNames() {
    static const QHash<QString, QString> names{
        {"checkmark", "object-select"},
        {"arrow.up", "go-up"},
        {"arrow.down", "go-down"},
        {"arrow.clockwise", "view-refresh"},
        {"arrow.triangle.2.circlepath", "emblem-synchronizing"},
        {"exclamationmark", "emblem-important"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"pause.fill", "media-playback-pause"},
        {"play.fill", "media-playback-start"},
        {"wifi.slash", "network-offline"},
        {"person.crop.circle", "avatar-default"},
        {"person.crop.circle.badge.questionmark", "avatar-default"},
        {"person.fill", "avatar-default"},
        {"person.3.fill", "system-users"},
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"globe", "web-browser"},
        {"ellipsis.circle", "view-more"},
        {"photo.fill", "image-x-generic"},
        {"music.note", "audio-x-generic"},
        {"archivebox.fill", "package-x-generic"},
        {"doc.text.fill", "text-x-generic"},
        {"doc.fill", "x-office-document"},
        {"chevron.left.forwardslash.chevron.right", "text-x-script"},
        {"xmark", "window-close"},
        {"magnifyingglass", "edit-find"},
        {"clock.arrow.circlepath", "document-open-recent"},
        {"gearshape", "preferences-system"},
        {"info.circle", "dialog-information"},
    };
    return names;
}

bool themeExists(const QString& theme) {
    for (const QString& path : QIcon::themeSearchPaths()) {
        // A theme counts as present only when some search path holds its index.theme file.
        if (QFileInfo::exists(QDir(path).filePath(theme + "/index.theme"))) return true;
    }
    return false;
}

// Whether every visible pixel of `image` has about the same colour, as in a
// symbolic icon; false for an empty image.
bool isOneColour(const QImage& picture) {
    // Converting first makes pixel() give non-premultiplied channel values, whatever the input
    // format.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels below alpha 160 are skipped, so faint antialiased edges do not widen the
            // colour range.
            if (qAlpha(pixel) < 160) continue;
            any = true;
            const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], channels[c]);
                high[c] = std::max(high[c], channels[c]);
            }
        }
    }
    constexpr int spread = 16;
    // Each channel may vary by at most 16. A grey icon spanning 60 to 70 passes, while one with
    // red and blue parts fails. An image with no pixel at alpha 160 or more also fails.
    return any && high[0] - low[0] <= spread && high[1] - low[1] <= spread && high[2] - low[2] <= spread;
}

// The icon folders of the freedesktop base directories: the user's own, then
// the system's.
QStringList xdgIconFolders() {
    QStringList folders;
    // The defaults are used only when the variables are unset.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share");
    folders << dataHome + "/icons";
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // Empty entries, as from "::" or a trailing colon, are skipped.
    for (const QString& folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) folders << folder + "/icons";
    return folders;
}

QIcon themeIcon(const QString& symbol) {
    ensureIconTheme();
    const QString name = freedesktopIconName(symbol);
    if (name.isEmpty()) return {};
    QIcon icon = QIcon::fromTheme(name + "-symbolic");
    // A theme may hold the icon only in a format Qt cannot read here (SVG
    // without its plug-in), and a missing "-symbolic" name falls back to the
    // full-colour icon, whose tinted silhouette loses its inner lines.
    if (icon.isNull() || !isOneColour(icon.pixmap(QSize(24, 24)).toImage())) return {};
    return icon;
}

// Every opaque pixel of `image` in `tint`, keeping the image's coverage.
QImage tinted(QImage image, const QColor& tint) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps each pixel's coverage and replaces its colour with the tint, so a grey
    // symbolic icon comes out in the tint with smooth edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    return image;
}

}  // namespace

QString freedesktopIconName(const QString& symbol) { return iconNames().value(symbol); }

void ensureIconTheme() {
    // The static flag makes every later call return at once, even if the theme or the paths change
    // afterwards.
    static bool checked = false;
    if (checked) return;
    checked = true;
    // A named theme whose index.theme can be found is kept, and the search paths stay as they are.
    if (!QIcon::themeName().isEmpty() && themeExists(QIcon::themeName())) return;
    // Without a platform theme (offscreen, bare window managers) Qt looks only in its own resources.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : xdgIconFolders()) {
        // The XDG folders are appended after Qt's own paths, skipping duplicates, so the existing
        // search order comes first.
        if (!paths.contains(folder)) paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    // The platform's theme name is checked again, now that the XDG folders are searched too.
    if (!QIcon::themeName().isEmpty() && themeExists(QIcon::themeName())) return;
    // If neither theme exists, the theme name stays as it was. Look-ups that then find nothing
    // lead symbolPixmap to the hand-drawn glyphs.
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        if (themeExists(theme)) {
            QIcon::setThemeName(theme);
            return;
        }
    }
}

bool hasThemeIcon(const QString& symbol) { return !themeIcon(symbol).isNull(); }

QPixmap symbolPixmap(const QString& symbol, int pixels, const QColor& tint, double devicePixelRatio) {
    // Zero or negative sizes become 1, so the image is never empty.
    pixels = std::max(1, pixels);
    // The image is rendered at physical size: 16 pixels at ratio 1.5 gives a 24-pixel image.
    const int devicePixels = std::max(1, static_cast<int>(std::lround(pixels * devicePixelRatio)));
    QImage image;
    if (const QIcon icon = themeIcon(symbol); !icon.isNull()) {
        image = icon.pixmap(QSize(devicePixels, devicePixels)).toImage();
        // An icon may come back at another size. Scaling keeps its aspect, so a non-square icon
        // stays shorter than devicePixels on one side.
        if (image.size() != QSize(devicePixels, devicePixels)) {
            image = image.scaled(devicePixels, devicePixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        image = tinted(image, tint);
    }
    // Reached when the theme has no usable icon, or when its image turned out null.
    if (image.isNull()) {
        image = QImage(devicePixels, devicePixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSymbolGlyph(painter, QRectF(0, 0, devicePixels, devicePixels), symbol, tint);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio makes painters draw the 24-pixel image in the example above at 16 logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace orvel::app
