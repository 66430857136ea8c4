/*
 * Shows one recent file as a clickable row and passes open and reveal requests to the model. The
 * constructor lays out the tile, the name line, the folder-and-age detail and a hidden reveal
 * button. It also adds Open and Reveal as context-menu actions. setEntry updates those same
 * widgets when the list is republished. A single hover flag shows the reveal button and drives the
 * tint that paintEvent draws. A press flag makes a click require a left press and a left release
 * inside the row.
 */
#include "Orvel_Drive/views/popover/recent_row.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/elided_label.h"
#include "Orvel_Drive/views/components/file_tile.h"
#include "Orvel_Drive/views/components/icon_button.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/relative_time.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/popover/recent_name_line.h"

namespace orvel::app {
namespace {

// Joins the folder and the relative age with a spaced middle dot: "Photos · " followed by whatever
// relativeTime gives for the gap from updatedAt to now.
QString placeAndAge(const RecentEntry& entry, Date now) {
    return qText(entry.folder + " \u00B7 " + relativeTime(entry.updatedAt, now));
}

}  // namespace

RecentRow::RecentRow(RecentEntry entry, Date now, AppModelInterface& model, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), model_(model) {
    setObjectName("recentRow");
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The accessible name is the file name; setEntry keeps it in step when the entry changes.
    setAccessibleName(qText(entry_.name));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(10);

    tile_ = new FileTile(entry_.category, 34, this);
    tile_->setObjectName("recentTile");
    row->addWidget(tile_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new RecentNameLine(this);
    name_->setName(qText(entry_.name));
    name_->setConflict(entry_.isConflict);
    texts->addWidget(name_);
    detail_ = new ElidedLabel(placeAndAge(entry_, now), Qt::ElideRight, this);
    detail_->setObjectName("recentDetail");
    detail_->setFont(uiFont(11));
    detail_->setTextColor(Palette::secondary(palette()));
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    row->addSpacing(4);

    reveal_ = new IconButton("magnifyingglass", this);
    reveal_->setObjectName("recentReveal");
    reveal_->setPlainToolTip(localizedText("action.reveal"));
    // Only under the pointer: hidden, it leaves its room to the name.
    reveal_->setVisible(false);
    row->addWidget(reveal_);
    connect(reveal_, &QAbstractButton::clicked, this, &RecentRow::reveal);

    auto* openAction = new QAction(buttonText(localizedText("action.open")), this);
    openAction->setObjectName("recentOpenAction");
    connect(openAction, &QAction::triggered, this, &RecentRow::open);
    auto* revealAction = new QAction(buttonText(localizedText("action.reveal")), this);
    revealAction->setObjectName("recentRevealAction");
    connect(revealAction, &QAction::triggered, this, &RecentRow::reveal);
    // Because the policy is ActionsContextMenu, these two actions, Open first, form the row's
    // context menu.
    addActions({openAction, revealAction});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void RecentRow::setEntry(RecentEntry entry, Date now) {
    // The tile and name line change only when the entry differs, which spares the name line a
    // relayout on every refresh.
    if (entry != entry_) {
        entry_ = std::move(entry);
        tile_->setCategory(entry_.category);
        name_->setName(qText(entry_.name));
        name_->setConflict(entry_.isConflict);
        setAccessibleName(qText(entry_.name));
    }
    // The age moves on with the clock even when the entry stays the same.
    detail_->setText(placeAndAge(entry_, now));
}

QString RecentRow::entryID() const { return qText(entry_.id); }

// Copies: the model may publish new recents before it is done with the entry.
void RecentRow::open() { model_.open(RecentEntry(entry_)); }

void RecentRow::reveal() { model_.reveal(RecentEntry(entry_)); }

void RecentRow::setHovered(bool hovered) {
    // Repeated calls with the same state return early, so enter, leave and hide events don't force
    // needless repaints.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    reveal_->setVisible(hovered);
    update();
}

void RecentRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void RecentRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

// A row hidden under the pointer gets no leave event; it must not come back tinted.
void RecentRow::hideEvent(QHideEvent* event) {
    setHovered(false);
    QWidget::hideEvent(event);
}

void RecentRow::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a press with any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void RecentRow::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs an armed left press and a left release inside the row, so dragging off the row
    // before releasing opens nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // pressed_ is already cleared here, so the next press starts fresh whatever open() does.
    if (click) open();
}

// The second press of a double click opens nothing more: the first click already did.
void RecentRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Clearing pressed_ makes the release after the second press fail the click test in
    // mouseReleaseEvent.
    pressed_ = false;
    event->accept();
}

void RecentRow::paintEvent(QPaintEvent*) {
    // Only the hover tint is drawn: a rounded rectangle with 8-pixel corners in the label colour
    // at backgroundOpacity(). The child widgets paint themselves either way.
    if (!hovered_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, Palette::label(palette(), backgroundOpacity()));
}

}  // namespace orvel::app
