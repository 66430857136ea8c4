/*
 * Builds the settings window's account tab from two pages made once, one for a signed-in account
 * and one inviting sign-in, and shows exactly one of them. refresh picks the page from the model's
 * phase and, when signed in, fills in the avatar, the email and the storage usage. It runs once at
 * construction and again on every changed signal from the model. Showing the tab also asks the
 * model for fresh usage.
 */
#include "Orvel_Drive/views/settings/account_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/avatar.h"
#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/meter_math.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/settings_row.h"
#include "Orvel_Drive/views/components/settings_section.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/settings/settings_texts.h"

namespace orvel::app {

AccountTab::AccountTab(AppModelInterface& model, std::function<void()> openSettingsPage, QWidget* parent)
    : QWidget(parent), model_(model), openSettingsPage_(std::move(openSettingsPage)) {
    setObjectName("accountTab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // Both pages must exist before refresh runs, since refresh toggles them and writes into the
    // widgets buildSignedIn stores.
    signedIn_ = buildSignedIn();
    signedOut_ = buildSignedOut();
    column->addWidget(signedIn_);
    // The invitation takes the whole tab and centres in it.
    column->addWidget(signedOut_, 1);
    column->addStretch(0);
    // Every change the model announces reruns refresh, and the explicit call sets the first state.
    connect(&model_, &AppModelInterface::changed, this, &AccountTab::refresh);
    refresh();
}

// Builds the signed-in page and keeps pointers to the avatar, the email label and the usage
// widgets that refresh updates; the rest of this page never changes after construction.
QWidget* AccountTab::buildSignedIn() {
    auto* content = new QWidget(this);
    content->setObjectName("signedInContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QHBoxLayout();
    header->setSpacing(14);
    // The avatar starts from the email known now, and refresh sets it again each time it runs
    // while signed in.
    avatar_ = new Avatar(model_.email(), 52, content);
    avatar_->setObjectName("avatar");
    header->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(3);
    email_ = new PlainLabel({}, uiFont(15, QFont::DemiBold), content);
    email_->setObjectName("accountEmail");
    names->addWidget(email_);
    auto* via = new PlainLabel(localizedText("account.connectedVia"), uiFont(12), content);
    via->setObjectName("connectedVia");
    via->setTextColor(Palette::secondary(palette()));
    names->addWidget(via);
    header->addLayout(names, 1);
    auto* signOut = new QPushButton(buttonText(localizedText("menu.signOut")), content);
    signOut->setObjectName("signOutButton");
    // Sign-out is handed to the model's confirmSignOut instead of signing out directly.
    connect(signOut, &QPushButton::clicked, this, [this] { model_.confirmSignOut(); });
    header->addWidget(signOut, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* storage = new SettingsSection(localizedText("account.storage"), content);
    storage->setObjectName("storageSection");
    auto* usage = new QWidget(storage);
    usage->setObjectName("usageBlock");
    auto* usageColumn = new QVBoxLayout(usage);
    usageColumn->setContentsMargins(12, 12, 12, 12);
    usageColumn->setSpacing(8);
    // The line-and-free row, the meter and the unknown-usage label live in one block; refresh
    // shows either the first two or the last.
    usageRow_ = new QWidget(usage);
    auto* row = new QHBoxLayout(usageRow_);
    row->setContentsMargins(0, 0, 0, 0);
    usageLine_ = new PlainLabel({}, uiFont(13), usageRow_);
    usageLine_->setObjectName("usageLine");
    row->addWidget(usageLine_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    usageFree_ = new PlainLabel({}, uiFont(12), usageRow_);
    usageFree_->setObjectName("usageFree");
    usageFree_->setTextColor(Palette::secondary(palette()));
    row->addWidget(usageFree_, 0, Qt::AlignVCenter);
    usageColumn->addWidget(usageRow_);
    meter_ = new Meter(0, Palette::accent(), 7, usage);
    meter_->setObjectName("usageMeter");
    usageColumn->addWidget(meter_);
    usageUnknown_ = new PlainLabel(localizedText("usage.unknown"), uiFont(12), usage);
    usageUnknown_->setObjectName("usageUnknown");
    usageUnknown_->setTextColor(Palette::secondary(palette()));
    usageColumn->addWidget(usageUnknown_);
    storage->addRow(usage);
    storage->addRow(new Divider());
    auto* openWeb = new QPushButton(buttonText(localizedText("action.openWeb")));
    openWeb->setObjectName("openWebButton");
    // The callback is checked before each call, so without one the button does nothing.
    connect(openWeb, &QPushButton::clicked, this, [this] {
        if (openSettingsPage_) openSettingsPage_();
    });
    auto* manage = new SettingsRow(localizedText("account.manage"), localizedText("account.manage.detail"), openWeb);
    manage->setObjectName("manageRow");
    storage->addRow(manage);
    column->addWidget(storage);
    return content;
}

// Builds the invitation page. Stretches above and below centre its logo, title and button, and the
// button starts a sign-in through the model.
QWidget* AccountTab::buildSignedOut() {
    auto* content = new QWidget(this);
    content->setObjectName("signedOutContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);
    auto* logo = new Logo(56, content);
    logo->setObjectName("signedOutLogo");
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new PlainLabel(localizedText("signedOut.title"), uiFont(15, QFont::DemiBold), content);
    title->setObjectName("signedOutTitle");
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* signIn = new PrimaryButton(localizedText("onboarding.signIn"), content);
    signIn->setObjectName("signInButton");
    connect(signIn, &PrimaryButton::clicked, this, [this] { model_.signIn(); });
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return content;
}

void AccountTab::refresh() {
    // A sign-in that is still running shows the invitation with its button.
    const bool signedIn = model_.phase() == Phase::signedIn;
    signedIn_->setVisible(signedIn);
    signedOut_->setVisible(!signedIn);
    // When not signed in, the signed-in widgets are left untouched and keep their old values,
    // which are visible only while that page is hidden.
    if (!signedIn) return;

    avatar_->setEmail(model_.email());
    // Without an email the label falls back to a generic signed-in text.
    email_->setText(model_.email() ? qText(*model_.email()) : localizedText("account.signedIn"));

    // usageTexts decides whether usage is known. Without texts, the line and the meter are hidden
    // and the unknown-usage label shows.
    const auto texts = settings::usageTexts(model_.usage());
    usageRow_->setVisible(texts.has_value());
    meter_->setVisible(texts.has_value());
    usageUnknown_->setVisible(!texts.has_value());
    if (texts) {
        usageLine_->setText(texts->line);
        usageFree_->setText(texts->free);
        // A fraction that usageFraction cannot compute gives an empty meter instead of leaving the
        // old fill.
        meter_->setFraction(usageFraction(model_.usage()->used, model_.usage()->quota).value_or(0));
    }
}

void AccountTab::showEvent(QShowEvent* event) {
    // The base handler runs first, so the default show handling happens before the usage request.
    QWidget::showEvent(event);
    // Un-minimising the window is no new look at the tab.
    if (!event->spontaneous()) model_.refreshUsage(true);
}

}  // namespace orvel::app
