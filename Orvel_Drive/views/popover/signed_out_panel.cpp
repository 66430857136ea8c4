/*
 * Lays out the signed-out popover from top to bottom: the logo, a title and wrapped body text, the
 * sign-in controls, an error line, a divider, and a row with the settings and quit links. The
 * sign-in button and the cancel link call straight into the model, and the two footer links run
 * the callbacks the caller supplied. Only present decides whether the button or the spinner with
 * the cancel link shows, and whether the error appears. The constructor calls it once to start in
 * the idle state.
 */
#include "Orvel_Drive/views/popover/signed_out_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/components/link_button.h"
#include "Orvel_Drive/views/components/logo.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/primary_button.h"
#include "Orvel_Drive/views/components/spinner.h"
#include "Orvel_Drive/views/components/ui_font.h"
#include "Orvel_Drive/views/components/ui_text.h"

namespace orvel::app {

SignedOutPanel::SignedOutPanel(AppModelInterface& model, std::function<void()> openSettings, const PopoverHooks& hooks,
                               QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("signedOutPanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 26, 0, 0);
    column->setSpacing(14);

    auto* logo = new Logo(56, this);
    logo->setObjectName("signedOutLogo");
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(24, 0, 24, 0);
    texts->setSpacing(4);
    auto* title = new PlainLabel(localizedText("signedOut.title"), uiFont(15, QFont::DemiBold), this);
    title->setObjectName("signedOutTitle");
    title->setAlignment(Qt::AlignHCenter);
    auto* body = new PlainLabel(localizedText("signedOut.body"), uiFont(12), this);
    body->setObjectName("signedOutBody");
    body->setAlignment(Qt::AlignHCenter);
    body->setWordWrap(true);
    body->setTextColor(Palette::secondary(palette()));
    texts->addWidget(title);
    texts->addWidget(body);
    column->addLayout(texts);

    // The spinner and the cancel link share this column with the sign-in button, and present shows
    // either the button or those two, never both.
    signIn_ = new PrimaryButton(localizedText("onboarding.signIn"), this);
    signIn_->setObjectName("signInButton");
    column->addWidget(signIn_, 0, Qt::AlignHCenter);
    connect(signIn_, &QAbstractButton::clicked, this, [this] { model_.signIn(); });

    spinner_ = new Spinner(16, this);
    spinner_->setObjectName("signInSpinner");
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    cancel_ = new LinkButton(localizedText("common.cancel"), this);
    cancel_->setObjectName("cancelSignInButton");
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { model_.cancelSignIn(); });

    error_ = new PlainLabel({}, uiFont(11), this);
    error_->setObjectName("signInError");
    error_->setTextColor(Palette::error());
    error_->setAlignment(Qt::AlignHCenter);
    error_->setWordWrap(true);
    error_->setContentsMargins(24, 0, 24, 0);
    column->addWidget(error_);

    column->addSpacing(6);
    column->addWidget(new Divider(1, this));

    auto* links = new QHBoxLayout;
    links->setContentsMargins(14, 0, 14, 12);
    auto* settings = new LinkButton(localizedText("menu.settings"), this);
    settings->setObjectName("settingsLink");
    auto* quit = new LinkButton(localizedText("menu.quit"), this);
    quit->setObjectName("quitLink");
    for (LinkButton* link : {settings, quit}) link->setFont(uiFont(12));
    links->addWidget(settings);
    links->addStretch(1);
    links->addWidget(quit);
    column->addLayout(links);
    // The callback is moved into the lambda and checked before each call, so an empty openSettings
    // leaves the link doing nothing.
    connect(settings, &QAbstractButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings) openSettings();
    });
    connect(quit, &QAbstractButton::clicked, this, [&hooks] {
        if (hooks.quit) hooks.quit();
    });

    present(false, std::nullopt);
}

// Only the presence of signInError decides whether the error line shows. When the error goes away,
// its old text stays in the hidden label, and a repeated error with the same text does not reset
// the label.
void SignedOutPanel::present(bool signingIn, const std::optional<std::string>& signInError) {
    signIn_->setVisible(!signingIn);
    spinner_->setVisible(signingIn);
    cancel_->setVisible(signingIn);
    error_->setVisible(signInError.has_value());
    if (signInError) {
        const QString text = qText(*signInError);
        if (error_->text() != text) error_->setText(text);
    }
}

}  // namespace orvel::app
