#include "Orvel_Drive/views/popover/recent_name_line.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "Orvel_Drive/views/components/elided_label.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/popover/conflict_tag.h"

namespace orvel::app {
namespace {

constexpr int tagSpacing = 5;

}  // namespace

RecentNameLine::RecentNameLine(QWidget* parent)
    : QWidget(parent), name_(new ElidedLabel({}, Qt::ElideMiddle, this)),
      tag_(new ConflictTag(localizedText("recent.conflictTag"), this)) {
    name_->setObjectName("recentName");
    name_->setFont(uiFont(12.5, QFont::Medium));
    tag_->setObjectName("recentConflictTag");
    tag_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RecentNameLine::setName(const QString& name) {
    name_->setText(name);
    updateGeometry();
    place();
}

void RecentNameLine::setConflict(bool conflict) {
    tag_->setVisible(conflict);
    updateGeometry();
    place();
}

int RecentNameLine::tagRoom() const { return tag_->isVisibleTo(this) ? tag_->sizeHint().width() + tagSpacing : 0; }

QSize RecentNameLine::sizeHint() const {
    return {name_->sizeHint().width() + tagRoom(), std::max(name_->sizeHint().height(), tag_->sizeHint().height())};
}

QSize RecentNameLine::minimumSizeHint() const { return {tagRoom(), sizeHint().height()}; }

void RecentNameLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void RecentNameLine::place() {
    const int room = std::max(0, width() - tagRoom());
    // As wide as the text it shows, shortened or not, so the tag follows it.
    const QFontMetricsF metrics(name_->font());
    const QString shown = metrics.elidedText(name_->text(), Qt::ElideMiddle, room);
    const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(shown)));
    // A pixel more than the text: the label shortens what does not fit by
    // its own measure, and fractions of a pixel must not cost a character.
    const int nameWidth = std::min(room, textWidth + 1);
    const int nameHeight = name_->sizeHint().height();
    name_->setGeometry(0, (height() - nameHeight) / 2, nameWidth, nameHeight);
    if (!tag_->isVisibleTo(this)) return;
    const QSize tag = tag_->sizeHint();
    tag_->setGeometry(textWidth + tagSpacing, (height() - tag.height()) / 2, tag.width(), tag.height());
}

}  // namespace orvel::app
