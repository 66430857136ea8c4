#include "Orvel_Drive/views/components/logo.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"
#include "platform/bundle.h"

namespace orvel::app {

Logo::Logo(int size, QWidget* parent) : Logo(size, bundleImage(), parent) {}

Logo::Logo(int size, QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

const QImage& Logo::bundleImage() {
    static const QImage image = [] {
        const Bundle& bundle = Bundle::main();
        // Without a bundle folder the path would be relative to wherever the program was started.
        if (bundle.folder().empty()) return QImage();
        return QImage(QString::fromStdString(bundle.resource("orvel-256.png").string()));
    }();
    return image;
}

void Logo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square(rect());
    const double edge = square.width();
    QPainterPath clip;
    // The clip's corners are a little rounder than the fallback square's own.
    clip.addRoundedRect(square, 0.225 * edge, 0.225 * edge);
    painter.setClipPath(clip);
    if (!image_.isNull()) {
        painter.drawImage(square, image_);
        return;
    }
    QPainterPath fallback;
    fallback.addRoundedRect(square, 0.22 * edge, 0.22 * edge);
    painter.fillPath(fallback, Palette::accent());
}

}  // namespace orvel::app
