/*
 * Assembles the popover from a signed-in panel and a sign-in panel, and switches between them
 * whenever the model changes. The constructor builds the widgets once. The signed-in panel holds
 * the header, a divider, a fixed-height scroll area (status card, keyed banner column, recent
 * files), another divider and the usage footer. The sign-in panel sits beside it in the root
 * layout. refresh() runs at the end of construction and again on every changed() signal. It reads
 * the model and pushes presentations into each part, and each part updates in place.
 */
#include "Orvel_Drive/views/popover/popover_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/popover/banner_view.h"
#include "Orvel_Drive/views/popover/popover_header.h"
#include "Orvel_Drive/views/popover/recent_section.h"
#include "Orvel_Drive/views/popover/signed_out_panel.h"
#include "Orvel_Drive/views/popover/status_card.h"
#include "Orvel_Drive/views/popover/status_presentation.h"
#include "Orvel_Drive/views/popover/usage_footer.h"
#include "Orvel_Drive/views/popover/usage_presentation.h"

namespace orvel::app {
namespace {

// The popover's width never changes, and the scroll area keeps this height whatever the content.
constexpr int popoverWidth = 368;
constexpr int scrollHeight = 404;

}  // namespace

// Delegates to the full constructor with the production clock, page opener and quit.
PopoverView::PopoverView(AppModelInterface& model, std::function<void()> openSettings, QWidget* parent)
    : PopoverView(model, std::move(openSettings), PopoverHooks::standard(), parent) {}

PopoverView::PopoverView(AppModelInterface& model, std::function<void()> openSettings, PopoverHooks hooks,
                         QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    setObjectName("popover");
    setFixedWidth(popoverWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    signedIn_ = new QWidget(this);
    signedIn_->setObjectName("signedInPanel");
    auto* panel = new QVBoxLayout(signedIn_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    // The header and the sign-in panel get hooks_ by reference. It is a member of this view, which
    // outlives them as their parent.
    header_ = new PopoverHeader(model_, openSettings, hooks_, signedIn_);
    panel->addWidget(header_);
    panel->addWidget(new Divider(0.6, signedIn_));

    auto* scroll = new QScrollArea(signedIn_);
    scroll->setObjectName("popoverScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(scrollHeight);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("popoverContent");
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    status_ = new StatusCard(model_, content);
    stack->addWidget(status_);
    bannerLayout_ = new QVBoxLayout;
    bannerLayout_->setContentsMargins(0, 0, 0, 0);
    bannerLayout_->setSpacing(10);
    stack->addLayout(bannerLayout_);
    // The banner layout holds nothing else, so KeyedColumn's positions, starting from 0, match the
    // layout's indices.
    banners_ = std::make_unique<KeyedColumn<BannerView>>(*bannerLayout_);
    recents_ = new RecentSection(model_, content);
    stack->addWidget(recents_);
    // The stretch keeps short content at the top of the scroll area.
    stack->addStretch(1);
    scroll->setWidget(content);
    // The scroll area paints nothing of its own: the popover's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    panel->addWidget(scroll);

    panel->addWidget(new Divider(0.6, signedIn_));
    footer_ = new UsageFooter(model_, signedIn_);
    panel->addWidget(footer_);
    root->addWidget(signedIn_);

    // openSettings was copied into the header above, so this move is its last use.
    signedOut_ = new SignedOutPanel(model_, std::move(openSettings), hooks_, this);
    root->addWidget(signedOut_);

    connect(&model_, &AppModelInterface::changed, this, &PopoverView::refresh);
    refresh();
}

PopoverView::~PopoverView() = default;

void PopoverView::refresh() {
    const Phase phase = model_.phase();
    const bool signedIn = phase == Phase::signedIn;
    // Exactly one panel is visible. Any phase other than signedIn shows the sign-in panel, which
    // is told whether sign-in is in progress and given any error.
    signedIn_->setVisible(signedIn);
    signedOut_->setVisible(!signedIn);
    if (!signedIn) {
        signedOut_->present(phase == Phase::signingIn, model_.signInError());
        return;
    }
    const LocalizationTable& table = LocalizationTable::current();
    // Without a clock hook, ages are measured from a default-constructed Date.
    const Date now = hooks_.now ? hooks_.now() : Date{};
    const bool paused = model_.paused();
    header_->present(model_.email(), paused);
    status_->present(statusPresentation(model_.status(), now, table), paused);
    // Banners are matched by id. A kept view is updated with setBanner, a new id gets a new
    // BannerView, and a repeated id is shown once.
    banners_->show(
        model_.banners(), [](const Banner& banner) { return banner.id; },
        [this](const Banner& banner) { return new BannerView(banner, model_, hooks_, this); },
        [](BannerView& view, const Banner& banner) { view.setBanner(banner); });
    // The current time is passed every refresh, so the shown ages advance even when the list is
    // unchanged.
    recents_->setRecents(model_.recents(), now);
    footer_->present(usagePresentation(model_.usage(), table));
}

}  // namespace orvel::app
