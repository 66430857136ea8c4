/*
 * Draws one tab of the settings bar as a button. The constructor stacks the symbol above the title
 * in a padded column. setSelected() keeps the selected flag and the checked state in step, then
 * recolours both parts through applyTint() and repaints. The selected flag picks the colour of
 * both parts and decides whether paintEvent() draws a background at all.
 */
#include "Orvel_Drive/views/settings/tab_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"

namespace orvel::app {

TabButton::TabButton(const QString& symbol, const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    // The selected trait: a checked button is read out as the current one.
    setCheckable(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 5, 6, 5);
    column->setSpacing(3);
    symbol_ = new SymbolImage(symbol, 17, Palette::secondary(palette()), this);
    symbol_->setObjectName("tabSymbol");
    symbol_->setFixedHeight(20);
    title_ = new PlainLabel(title, uiFont(11), this);
    title_->setObjectName("tabTitle");
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMinimumWidth(84);
    for (QWidget* part : {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(title_)}) {
        // The whole padded rectangle is the hit area.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    // applyTint() reads both symbol_ and title_, so it can only run after both exist.
    applyTint();
}

void TabButton::setSelected(bool selected) {
    selected_ = selected;
    setChecked(selected);
    applyTint();
    // paintEvent() depends on selected_, so a repaint is needed even when the tint is unchanged.
    update();
}

QString TabButton::symbol() const { return symbol_->symbol(); }
QColor TabButton::tint() const { return symbol_->tint(); }
QString TabButton::title() const { return title_->text(); }

void TabButton::applyTint() {
    const QColor color = selected_ ? Palette::accent() : Palette::secondary(palette());
    symbol_->setTint(color);
    title_->setTextColor(color);
}

void TabButton::paintEvent(QPaintEvent*) {
    // Unselected tabs paint nothing of their own; only their children show.
    if (!selected_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    // The fill covers the whole widget with 7-pixel corners, using the label colour at
    // backgroundOpacity(), which is 0.07 here.
    painter.fillPath(shape, Palette::label(palette(), backgroundOpacity()));
}

void TabButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The secondary colour follows the desktop's theme.
    if (event->type() == QEvent::PaletteChange) applyTint();
}

}  // namespace orvel::app
