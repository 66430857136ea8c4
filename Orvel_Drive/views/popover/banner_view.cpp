/*
 * Shows one banner in the popover. The constructor builds an icon column, a column of title, body
 * and action link, and a dismiss button. present fills them from bannerPresentation for the
 * current banner. shown_ keeps the last presentation, so runAction and the painted tint match the
 * texts on screen. Clicks go to the model, or through hooks_ for the plans page.
 */
#include "Orvel_Drive/views/popover/banner_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/icon_button.h"
#include "Orvel_Drive/views/components/link_button.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

BannerView::BannerView(Banner banner, AppModelInterface& model, const PopoverHooks& hooks, QWidget* parent)
    : QWidget(parent), banner_(std::move(banner)), model_(model), hooks_(hooks) {
    setObjectName("banner");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    auto* iconColumn = new QWidget(this);
    iconColumn->setFixedWidth(18);
    auto* iconLayout = new QVBoxLayout(iconColumn);
    iconLayout->setContentsMargins(0, 1, 0, 0);
    // Made with no symbol and no tint; present fills both at the end of the constructor.
    icon_ = new SymbolImage({}, 14, {}, iconColumn);
    icon_->setObjectName("bannerIcon");
    iconLayout->addWidget(icon_, 0, Qt::AlignHCenter | Qt::AlignTop);
    // AlignTop keeps the icon beside the title's first line when the texts wrap.
    row->addWidget(iconColumn, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    // Wraps, as the body does: in one line it would widen the popover past its window.
    title_ = new PlainLabel({}, uiFont(12.5, QFont::DemiBold), this);
    title_->setObjectName("bannerTitle");
    title_->setWordWrap(true);
    body_ = new PlainLabel({}, uiFont(11.5), this);
    body_->setObjectName("bannerBody");
    body_->setWordWrap(true);
    body_->setTextColor(Palette::secondary(palette()));
    action_ = new LinkButton({}, this);
    action_->setObjectName("bannerAction");
    action_->setFont(uiFont(12, QFont::Medium));
    texts->addWidget(title_);
    texts->addWidget(body_);
    texts->addSpacing(2);
    texts->addWidget(action_, 0, Qt::AlignLeft);
    // A stretch of 1 gives the texts all spare width, which keeps the dismiss button at the right
    // edge.
    row->addLayout(texts, 1);

    auto* dismiss = new IconButton("xmark", this);
    dismiss->setObjectName("bannerDismiss");
    dismiss->setPlainToolTip(localizedText("common.dismiss"));
    row->addWidget(dismiss, 0, Qt::AlignTop);

    connect(action_, &QAbstractButton::clicked, this, &BannerView::runAction);
    connect(dismiss, &QAbstractButton::clicked, this, [this] {
        // The dismiss call may call setBanner on this view and replace banner_ mid-call, so a copy
        // is what gets passed.
        const Banner dismissed = banner_;  // the model's answer may update this view
        model_.dismiss(dismissed);
    });
    present();
}

void BannerView::setBanner(Banner banner) {
    // An equal banner changes nothing and triggers no repaint.
    if (banner == banner_) return;
    banner_ = std::move(banner);
    present();
}

void BannerView::present() {
    // LocalizationTable::current() is read on each present, so a re-present uses whatever table is
    // current then.
    shown_ = bannerPresentation(banner_.kind, LocalizationTable::current());
    const QColor tint = tintColor(shown_.tint);
    icon_->setSymbol(qText(shown_.symbol));
    icon_->setTint(tint);
    title_->setText(qText(shown_.title));
    body_->setText(qText(shown_.body));
    action_->setLabel(shown_.actionTitle ? qText(*shown_.actionTitle) : QString());
    // The link is hidden whenever there is no action title, which with bannerPresentation means
    // the action is none.
    action_->setVisible(shown_.actionTitle.has_value());
    // Repaints the background and border in the new tint.
    update();
}

QString BannerView::bannerID() const { return qText(banner_.id); }

QColor BannerView::tint() const { return tintColor(shown_.tint); }

void BannerView::runAction() {
    switch (shown_.action) {
        case BannerAction::none: return;
        case BannerAction::reveal:
            // Acts only when the kind is a RecentEntry, the one case where bannerPresentation
            // picks reveal; the model gets a copy of the entry.
            if (const auto* entry = std::get_if<RecentEntry>(&banner_.kind)) model_.reveal(RecentEntry(*entry));
            return;
        case BannerAction::signIn: model_.signIn(); return;
        case BannerAction::openPlans:
            // Without an openServicePage hook, the click does nothing.
            if (hooks_.openServicePage) hooks_.openServicePage("/settings");
            return;
        case BannerAction::openDrive: model_.openWeb(); return;
        case BannerAction::syncNow: model_.syncNow(); return;
    }
}

void BannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    QPainterPath shape;
    // The half-pixel inset puts the 1-pixel border on pixel centres, so it is not clipped at the
    // widget's edge. The fill is the tint at 10% opacity and the border at 25%.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Palette::withOpacity(color, 0.1));
    painter.setPen(QPen(Palette::withOpacity(color, 0.25), 1));
    painter.drawPath(shape);
}

}  // namespace orvel::app
