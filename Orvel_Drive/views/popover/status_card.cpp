#include "Orvel_Drive/views/popover/status_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/quiet_button.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

// A circle in the status tint, faint, under the status symbol.
class StatusBadge : public QWidget {
public:
    explicit StatusBadge(QWidget* parent) : QWidget(parent) { setFixedSize(36, 36); }

    void setTint(const QColor& tint) {
        if (tint == tint_) return;
        tint_ = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(tint_, 0.15));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor tint_;
};

namespace {

// The widest resume button that still leaves the title and detail room
// beside it in the popover's card; a longer label goes under them.
constexpr int widestButtonBeside = 120;

void setTextIfChanged(PlainLabel& label, const QString& text) {
    if (label.text() != text) label.setText(text);
}

}  // namespace

StatusCard::StatusCard(AppModelInterface& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("statusCard");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);

    badge_ = new StatusBadge(this);
    badge_->setObjectName("statusBadge");
    auto* badgeLayout = new QVBoxLayout(badge_);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    symbol_ = new SymbolImage({}, 17, {}, badge_);
    symbol_->setObjectName("statusSymbol");
    badgeLayout->addWidget(symbol_, 0, Qt::AlignCenter);
    row->addWidget(badge_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Both wrap: a long title or hint in one line would widen the popover's
    // whole column past its window.
    title_ = new PlainLabel({}, uiFont(13, QFont::DemiBold), this);
    title_->setObjectName("statusTitle");
    title_->setWordWrap(true);
    detail_ = new PlainLabel({}, uiFont(11.5), this);
    detail_->setObjectName("statusDetail");
    detail_->setWordWrap(true);
    detail_->setTextColor(Palette::secondary(palette()));
    meterBox_ = new QWidget(this);
    auto* meterLayout = new QVBoxLayout(meterBox_);
    meterLayout->setContentsMargins(0, 4, 0, 0);
    meter_ = new Meter(0, Palette::accent(), 4, meterBox_);
    meter_->setObjectName("statusMeter");
    meterLayout->addWidget(meter_);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    texts->addWidget(meterBox_);
    row->addLayout(texts, 1);

    resume_ = new QuietButton(localizedText("menu.resume"), this);
    resume_->setObjectName("resumeButton");
    resume_->setFont(uiFont(12, QFont::Medium));
    if (resume_->sizeHint().width() <= widestButtonBeside) {
        row->addWidget(resume_);
    } else {
        // Beside the texts it would squeeze them into a column a word wide
        // (or leave the card); under them it keeps its whole label.
        texts->addSpacing(4);
        texts->addWidget(resume_, 0, Qt::AlignLeft);
    }
    connect(resume_, &QAbstractButton::clicked, this, [this] { model_.togglePause(); });

    setAccessibleName(localizedText("status.upToDate"));
}

void StatusCard::present(const StatusPresentation& status, bool paused) {
    const QColor tint = tintColor(status.tint);
    badge_->setTint(tint);
    symbol_->setSymbol(qText(status.symbol));
    symbol_->setTint(tint);
    setTextIfChanged(*title_, qText(status.title));
    if (status.detail) setTextIfChanged(*detail_, qText(*status.detail));
    detail_->setVisible(status.detail.has_value());
    meterBox_->setVisible(status.progress.has_value());
    if (status.progress) meter_->setFraction(*status.progress);
    resume_->setVisible(paused);
    // Read out as one element: the title and the detail.
    const QString spoken = qText(status.title) + (status.detail ? ", " + qText(*status.detail) : QString());
    if (accessibleName() != spoken) setAccessibleName(spoken);
}

void StatusCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, Palette::cardFill(palette()));
}

}  // namespace orvel::app
