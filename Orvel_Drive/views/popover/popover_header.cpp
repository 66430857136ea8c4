/*
 * Builds the popover's top row and its "more" menu, and wires each button and menu item straight
 * to a model call or a hook. The constructor creates every widget once. It shows the signed-in
 * line without an address and the pause item. After that, present() changes only what differs from
 * the values it last stored, so the model's frequent updates cost nothing when nothing has moved.
 * The model is held by reference, and the quit item refers to `hooks` by reference, so both must
 * outlive the header.
 */
#include "Orvel_Drive/views/popover/popover_header.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/avatar.h"
#include "Orvel_Drive/views/components/elided_label.h"
#include "Orvel_Drive/views/components/icon_button.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {
namespace {

// Titles the item from the localized text for `titleKey` and gives it `name` as its object name,
// so it can be looked up later.
QAction* addItem(QMenu& menu, const char* name, const char* titleKey) {
    QAction* action = menu.addAction(buttonText(localizedText(titleKey)));
    action->setObjectName(name);
    return action;
}

// With no address, the line falls back to the localized signed-in text. The constructor and
// present() both use this, so the two always agree.
QString accountLine(const std::optional<std::string>& email) {
    return email ? qText(*email) : localizedText("account.signedIn");
}

}  // namespace

PopoverHeader::PopoverHeader(AppModelInterface& model, std::function<void()> openSettings, const PopoverHooks& hooks,
                             QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("popoverHeader");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 11, 14, 11);
    row->setSpacing(10);

    // The avatar starts with no address; present() gives it one.
    avatar_ = new Avatar(std::nullopt, 32, this);
    avatar_->setObjectName("headerAvatar");
    row->addWidget(avatar_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new PlainLabel(localizedText("Orvel Drive"), uiFont(13, QFont::DemiBold), this);
    title->setObjectName("headerTitle");
    account_ = new ElidedLabel(accountLine(std::nullopt), Qt::ElideMiddle, this);
    account_->setObjectName("headerAccount");
    account_->setFont(uiFont(11.5));
    account_->setTextColor(Palette::secondary(palette()));
    texts->addWidget(title);
    texts->addWidget(account_);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    syncNow_ = new IconButton("arrow.clockwise", this);
    syncNow_->setObjectName("syncNowButton");
    syncNow_->setPlainToolTip(localizedText("menu.syncNow"));
    // The button calls the model directly; present() disables it while syncing is paused.
    connect(syncNow_, &QAbstractButton::clicked, this, [this] { model_.syncNow(); });
    row->addWidget(syncNow_);

    more_ = new QToolButton(this);
    more_->setObjectName("moreButton");
    more_->setAutoRaise(true);
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    more_->setIconSize({17, 17});
    more_->setIcon(
        QIcon(symbolPixmap("ellipsis.circle", 17, palette().color(QPalette::WindowText), devicePixelRatioF())));
    more_->setProperty("symbol", QString("ellipsis.circle"));
    more_->setToolTip(escapedToolTip(localizedText("menu.more")));
    // The platform draws no arrow beside a menu button here.
    more_->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0; }");
    menu_ = new QMenu(more_);
    menu_->setObjectName("moreMenu");
    more_->setMenu(menu_);
    row->addWidget(more_);

    connect(addItem(*menu_, "menuSettings", "menu.settings"), &QAction::triggered, this,
            [openSettings = std::move(openSettings)] {
                if (openSettings) openSettings();
            });
    menu_->addSeparator();
    // pause_ is kept so present() can switch its title between pause and resume.
    pause_ = addItem(*menu_, "menuPause", "menu.pause");
    connect(pause_, &QAction::triggered, this, [this] { model_.togglePause(); });
    connect(addItem(*menu_, "menuSyncNow", "menu.syncNow"), &QAction::triggered, this, [this] { model_.syncNow(); });
    menu_->addSeparator();
    connect(addItem(*menu_, "menuOpenWeb", "menu.openWeb"), &QAction::triggered, this, [this] { model_.openWeb(); });
    connect(addItem(*menu_, "menuSignOut", "menu.signOut"), &QAction::triggered, this,
            [this] { model_.confirmSignOut(); });
    menu_->addSeparator();
    // `hooks` is captured by reference, so the PopoverHooks passed in must live as long as this
    // menu. An empty quit does nothing.
    connect(addItem(*menu_, "menuQuit", "menu.quit"), &QAction::triggered, this, [&hooks] {
        if (hooks.quit) hooks.quit();
    });
}

void PopoverHeader::present(const std::optional<std::string>& email, bool paused) {
    // If the address equals the last one shown, the avatar and label are left alone. This includes
    // no address on a first call, which the constructor already shows.
    if (email != email_) {
        email_ = email;
        avatar_->setEmail(email);
        account_->setText(accountLine(email));
    }
    // paused_ starts empty, and nullopt compares unequal to both true and false, so the first call
    // always applies the pause state.
    if (paused != paused_) {
        paused_ = paused;
        syncNow_->setEnabled(!paused);
        pause_->setText(buttonText(localizedText(paused ? "menu.resume" : "menu.pause")));
    }
}

}  // namespace orvel::app
