/*
 * Draws one row of a mock settings pane. The constructor lays out a 22 × 22 icon box, the name
 * label and a stretch, then leaves an empty slot at the right edge. paintEvent draws into that
 * slot a capsule switch with a knob. For a highlighted row it also draws a tinted rounded
 * background and a ring around the switch. Nothing reacts to input: the row's look is fixed by the
 * values given to the constructor.
 */
#include "Orvel_Drive/views/onboarding/illustration_row.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {
namespace {

constexpr int padX = 8;
constexpr int padY = 7;
constexpr QSizeF switchSize{30, 18};
// The ring stands this far outside the switch, so it is drawn by the row: a
// child widget could not paint beyond its own edges.
constexpr double ringOutset = 4;

}  // namespace

IllustrationRow::IllustrationRow(QWidget* icon, const QString& name, bool highlighted, bool switchedOn, QWidget* parent)
    : QWidget(parent), name_(new PlainLabel(name, uiFont(12.5, highlighted ? QFont::DemiBold : QFont::Normal))),
      highlighted_(highlighted), switchedOn_(switchedOn) {
    name_->setObjectName("illustrationRowName");

    auto* iconBox = new QWidget(this);
    iconBox->setFixedSize(22, 22);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padX, padY, padX, padY);
    layout->setSpacing(10);
    layout->addWidget(iconBox);
    layout->addWidget(name_);
    layout->addStretch(1);
    // Room for the switch painted in paintEvent.
    layout->addSpacing(static_cast<int>(switchSize.width()));
    // The minimum height is 2 × 4 + 18 = 26. The ring reaches 4 beyond the 18-high switch above
    // and below, so this keeps it inside the widget even when the label is shorter.
    setMinimumHeight(static_cast<int>(ringOutset * 2 + switchSize.height()));
}

QString IllustrationRow::name() const { return name_->text(); }

void IllustrationRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (highlighted_) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background, Palette::withOpacity(Palette::accent(), 0.08));
    }

    // Right-aligned inside the padding and centred vertically. For a 300 × 32 row this gives x =
    // 300 - 8 - 30 = 262 and y = (32 - 18) / 2 = 7.
    const QRectF track(width() - padX - switchSize.width(), (height() - switchSize.height()) / 2.0, switchSize.width(),
                       switchSize.height());
    const double radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    painter.fillPath(capsule, switchedOn_ ? Palette::accent() : Palette::withOpacity(QColor(142, 142, 147), 0.3));

    const double knob = 14;
    // The 14-wide knob is moved 6 from the track's centre, so its outer edge sits at 13 from the
    // centre. That leaves 2 pixels before the 15-pixel half-width end of the track, on the right
    // when on and on the left when off.
    const QPointF centre = track.center() + QPointF(switchedOn_ ? 6 : -6, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, knob / 2, knob / 2);

    if (highlighted_) {
        // Drawn last, so the ring lies over the switch. An outset of 4 turns the 30 × 18 track
        // into a 38 × 26 ring, and a radius of half its height (13) gives fully round ends.
        const QRectF ring = track.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.45), 3));
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

}  // namespace orvel::app
