/*
 * Maps a file category to a tile mark: the category's badge text when it has one, otherwise a
 * symbol name, with a font size scaled from the tile edge. FileTile keeps that mark and the colour
 * parsed from the category's hex text. setCategory recomputes both and retints the shadow.
 * paintEvent draws a gradient rounded square, then the badge text or a centred white symbol
 * pixmap. The mark is sized from width() when setCategory runs, so the size has to be fixed first.
 */
#include "Orvel_Drive/views/components/file_tile.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/clamped.h"
#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

// Categories with no symbol of their own (pdf, the office formats and other) fall through to the
// generic document symbol.
QString categorySymbol(FileCategory category) {
    switch (category.value()) {
        case FileCategory::folder: return "folder.fill";
        case FileCategory::image: return "photo.fill";
        case FileCategory::video: return "play.fill";
        case FileCategory::audio: return "music.note";
        case FileCategory::archive: return "archivebox.fill";
        case FileCategory::text: return "doc.text.fill";
        case FileCategory::code: return "chevron.left.forwardslash.chevron.right";
        case FileCategory::pdf:
        case FileCategory::word:
        case FileCategory::excel:
        case FileCategory::powerpoint:
        case FileCategory::other: break;
    }
    return "doc.fill";
}

}  // namespace

FileTileMark fileTileMark(FileCategory category, double size) {
    const QString badge = qText(category.badge());
    // With no badge the symbol's size is 0.44 of the edge: 17.6 on a 40 px tile.
    if (badge.isEmpty()) return {{}, categorySymbol(category), 0.44 * size};
    // Counted in characters a person sees, not UTF-16 units.
    const bool single = badge.size() == 1 || (badge.size() == 2 && badge.at(0).isHighSurrogate());
    return {badge, {}, (single ? 0.44 : 0.3) * size};
}

FileTile::FileTile(FileCategory category, int size, QWidget* parent) : QWidget(parent), category_(category) {
    // The size must come before setCategory, because the mark is measured from width().
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 1);
    shadow->setBlurRadius(4);
    setGraphicsEffect(shadow);
    // category_ is already set, but this call also builds the mark, the colour and the shadow
    // tint.
    setCategory(category);
}

void FileTile::setCategory(FileCategory category) {
    category_ = category;
    mark_ = fileTileMark(category, width());
    color_ = parseHexColor(category.hex());
    // If the graphics effect is no longer a drop shadow, the tint is skipped. Otherwise the shadow
    // takes the tile colour at a quarter opacity.
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        shadow->setColor(Palette::withOpacity(color_, 0.25));
    }
    update();
}

void FileTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(rect());
    // Top to bottom: the colour at 0.86 opacity down to the full colour.
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, Palette::withOpacity(color_, 0.86));
    fill.setColorAt(1, color_);
    QPainterPath shape;
    // The corner radius is 24% of the edge.
    shape.addRoundedRect(square, 0.24 * square.width(), 0.24 * square.width());
    painter.fillPath(shape, fill);

    if (!mark_.badge.isEmpty()) {
        painter.setFont(uiFont(mark_.pixels, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(square, Qt::AlignCenter, mark_.badge);
        return;
    }
    // The symbol is drawn 15% larger than the mark size and is at least one pixel: 17.6 × 1.15 =
    // 20.24 rounds to 20.
    const int pixels = std::max(1, clampedInt(mark_.pixels * 1.15));
    const QPixmap symbol = symbolPixmap(mark_.symbol, pixels, Qt::white, devicePixelRatioF());
    // Shifting by half the symbol's size centres the pixmap on the tile.
    painter.drawPixmap(QPointF(square.center().x() - pixels / 2.0, square.center().y() - pixels / 2.0), symbol);
}

}  // namespace orvel::app
