/*
 * Holds a fraction and a tint. It paints a faint capsule track and, over it, a tinted capsule as
 * wide as meterFillWidth gives. The accessible description carries the truncated percentage and is
 * refreshed whenever the fraction changes.
 */
#include "Orvel_Drive/views/components/meter.h"

#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/meter_math.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "platform/text_format.h"

namespace orvel::app {
namespace {

QPainterPath capsule(const QRectF& box) {
    QPainterPath path;
    // A radius of half the height rounds the ends fully, so a fill as wide as it is high is a
    // circle.
    const double radius = box.height() / 2;
    path.addRoundedRect(box, radius, radius);
    return path;
}

}  // namespace

Meter::Meter(double fraction, const QColor& tint, int height, QWidget* parent)
    : QWidget(parent), fraction_(fraction), tint_(tint) {
    // The height is held to at least one pixel.
    setFixedHeight(std::max(1, height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleDescription(accessibilityValue());
}

double Meter::fillWidth() const { return meterFillWidth(fraction_, width(), height()); }

QString Meter::accessibilityValue() const {
    // Truncated, so 0.999 reads "99%", not "100%".
    return qText(formatText(localized("%lld%"), {truncatedPercent(fraction_)}));
}

void Meter::setFraction(double fraction) {
    // An unchanged value skips the description update and the repaint.
    if (fraction == fraction_) return;
    fraction_ = fraction;
    setAccessibleDescription(accessibilityValue());
    update();
}

void Meter::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void Meter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // The track is the label colour at 10% opacity.
    painter.fillPath(capsule(track), Palette::label(palette(), 0.1));
    painter.fillPath(capsule(QRectF(track.topLeft(), QSizeF(fillWidth(), track.height()))), tint_);
}

}  // namespace orvel::app
