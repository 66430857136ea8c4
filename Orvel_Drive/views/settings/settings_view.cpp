/*
 * Builds the settings window: a centred row of tab buttons, a hairline and a scroll area holding
 * the selected tab's page. The constructor fills any unset part of the environment before anything
 * reads it, then builds the first page. A tab click goes through showTab to buildPage, which makes
 * a fresh page for tab_, swaps it into the scroll area and schedules the old one for deletion.
 * buttons_ follows allTabs' order, so one index names both a button and its tab.
 */
#include "Orvel_Drive/views/settings/settings_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Orvel_Drive/desktop/message_box_alerts.h"
#include "Orvel_Drive/desktop/web_page.h"
#include "Orvel_Drive/views/components/divider.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/settings/about_tab.h"
#include "Orvel_Drive/views/settings/account_tab.h"
#include "Orvel_Drive/views/settings/general_tab.h"
#include "Orvel_Drive/views/settings/sync_tab.h"
#include "Orvel_Drive/views/settings/tab_button.h"
#include "shared/config/configuration.h"

namespace orvel::app {
namespace {

struct TabLook {
    const char* name;
    const char* title;
    const char* symbol;
};

TabLook lookOf(SettingsView::Tab tab) {
    switch (tab) {
        case SettingsView::Tab::account: return {"account", "settings.account", "person.crop.circle"};
        case SettingsView::Tab::sync: return {"sync", "settings.sync", "arrow.triangle.2.circlepath"};
        case SettingsView::Tab::general: return {"general", "settings.general", "gearshape"};
        case SettingsView::Tab::about: break;
    }
    // about, and any value outside the enum, ends here.
    return {"about", "settings.about", "info.circle"};
}

}  // namespace

SettingsView::SettingsView(AppModelInterface& model, SettingsEnvironment environment, Tab tab, QWidget* parent)
    : QWidget(parent), model_(model), environment_(std::move(environment)), tab_(tab) {
    setObjectName("settings");
    setFixedSize(windowWidth, windowHeight);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // Defaults are filled here so buildPage and the tabs can call bundle, workers, now, openPage
    // and confirm without checking them; relaunch is left as given.
    if (!environment_.bundle) environment_.bundle = Bundle::main();
    if (!environment_.workers) environment_.workers = std::make_shared<Workers>();
    if (!environment_.now) environment_.now = systemNow;
    if (!environment_.openPage) {
        environment_.openPage = [](const URL& url) { static_cast<void>(openWebPage(url)); };
    }
    if (!environment_.confirm) {
        environment_.confirm = [this](const Confirmation& question) {
            // The window is looked up at each call, so the box sits over whichever window holds
            // the settings at that moment.
            return MessageBoxAlerts([this] { return window(); }).confirm(question);
        };
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(0, 6, 0, 6);
    bar->setSpacing(4);
    bar->addStretch(1);
    for (std::size_t index = 0; index < allTabs.size(); ++index) {
        const Tab each = allTabs[index];
        const TabLook look = lookOf(each);
        auto* button = new TabButton(look.symbol, localizedText(look.title), this);
        button->setObjectName(QString("tab.") + look.name);
        connect(button, &TabButton::clicked, this, [this, each] { showTab(each); });
        // The index matches allTabs, which showTab and buildPage use to mark the selected button.
        buttons_[index] = button;
        bar->addWidget(button);
    }
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(new Divider(this));

    // The sync tab is taller than the window: every page scrolls, without a frame.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("pageScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    buildPage();
}

void SettingsView::showTab(Tab tab) {
    // The page() check lets a call build a page when none is set yet, even if tab_ already equals
    // tab.
    if (tab == tab_ && page() != nullptr) {
        // A click on the selected tab leaves it selected.
        for (std::size_t index = 0; index < allTabs.size(); ++index)
            buttons_[index]->setSelected(allTabs[index] == tab_);
        return;
    }
    tab_ = tab;
    buildPage();
}

QWidget* SettingsView::page() const { return scroll_->widget(); }

void SettingsView::buildPage() {
    // Buttons are marked before the page is built; only the one at tab_'s index is selected.
    for (std::size_t index = 0; index < allTabs.size(); ++index) buttons_[index]->setSelected(allTabs[index] == tab_);
    QWidget* content = nullptr;
    switch (tab_) {
        case Tab::account:
            content = new AccountTab(model_, [this] {
                const URL base = baseURL(*environment_.bundle);
                // The account link is the bundle's service address plus /settings; if it does not
                // parse, nothing opens.
                if (auto page = URL::parse(appendingPath(base, "/settings"))) environment_.openPage(*page);
            });
            break;
        case Tab::sync: content = new SyncTab(model_, environment_.now); break;
        case Tab::general:
            content = new GeneralTab(model_, environment_.standard, *environment_.workers,
                                     GeneralTab::Hooks{environment_.confirm, environment_.relaunch});
            break;
        case Tab::about:
            content = new AboutTab(
                *environment_.bundle,
                [this] {
                    if (auto page = URL::parse(AboutTab::makerURL)) environment_.openPage(*page);
                },
                [this] { model_.openWeb(); });
            break;
    }
    // The previous page is dropped: each tab reads its state anew when
    // selected. Deleted later, as the click that led here may come from it.
    if (QWidget* previous = scroll_->takeWidget()) {
        // Disconnecting stops the model's changed() from refreshing the old page while it waits
        // for deletion.
        disconnect(&model_, nullptr, previous, nullptr);
        previous->deleteLater();
    }
    // The scroll area takes ownership of the new page; every Tab case sets content, so it is not
    // null here.
    scroll_->setWidget(content);
    // The scroll area paints its page; the window's background shows through.
    content->setAutoFillBackground(false);
}

}  // namespace orvel::app
