#include "Orvel_Drive/views/components/logo_artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/hex_color.h"
#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {

// Drawn on a 256 grid: an accent square with a soft top light, a white ring
// (the "O" of the name) and a white dot in orbit around it.
QImage logoArtwork(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 256.0, pixels / 256.0);

    QLinearGradient background(0, 0, 0, 256);
    background.setColorAt(0, parseHexColor("#5B83FF"));
    background.setColorAt(1, Palette::accent());
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 256, 256), 56, 56);
    painter.fillPath(square, background);

    QPainterPath ring;
    ring.addEllipse(QPointF(128, 134), 66, 66);
    QPainterPath hole;
    hole.addEllipse(QPointF(128, 134), 38, 38);
    painter.fillPath(ring.subtracted(hole), Qt::white);

    QPainterPath gap;
    gap.addEllipse(QPointF(186, 72), 30, 30);
    painter.fillPath(gap, background);
    QPainterPath moon;
    moon.addEllipse(QPointF(186, 72), 18, 18);
    painter.fillPath(moon, Qt::white);
    return image;
}

}  // namespace orvel::app
