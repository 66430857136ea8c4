/*
 * Draws eight radial strokes around the widget's centre and advances a step counter every 100 ms,
 * repainting on each tick. The stroke at the current step is the most opaque. The timer starts in
 * showEvent and stops in hideEvent, so isSpinning is true only between the two.
 */
#include "Orvel_Drive/views/components/spinner.h"

#include <QPainter>

#include "Orvel_Drive/views/components/palette.h"

namespace orvel::app {
namespace {

constexpr int spokes = 8;

}  // namespace

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The modulo keeps step_ within 0 to 7.
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double edge = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor color = palette().color(QPalette::WindowText);
    // The pen width grows with the size, 16/9 ≈ 1.78 at the default 16, but never drops below 1.5.
    QPen pen(color, std::max(1.5, edge / 9), Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (step_ - spoke + spokes) % spokes;
        // Age 0 gets alpha 0.85 and age 7 gets 0.85-0.63 = 0.22, so no stroke vanishes.
        pen.setColor(Palette::withOpacity(color, 0.85 - 0.09 * age));
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        painter.drawLine(QPointF(0, -edge * 0.22), QPointF(0, -edge * 0.42));
        painter.restore();
    }
}

}  // namespace orvel::app
