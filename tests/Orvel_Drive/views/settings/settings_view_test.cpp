/*
 * Exercises the whole SettingsView against the fixture's fake model: the tab bar and its scrolling
 * pages, then the account, sync and about tabs. Tests set the model's *Value fields and call
 * publish() to push a change to an open view. They read what the view asked for back from
 * model.actions, a list of action names with arguments. Pages opened through the fixture's
 * openPage land in opened, so the two lists show which path each button takes.
 */
#include <gtest/gtest.h>
#include <QPushButton>
#include <QScrollArea>

#include "Orvel_Drive/views/components/avatar.h"
#include "Orvel_Drive/views/components/byte_text.h"
#include "Orvel_Drive/views/components/link_button.h"
#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/relative_time.h"
#include "Orvel_Drive/views/components/settings_row.h"
#include "Orvel_Drive/views/components/switch_button.h"
#include "Orvel_Drive/views/settings/tab_button.h"
#include "platform/text_format.h"
#include "tests/Orvel_Drive/views/components/widget_events.h"
#include "tests/Orvel_Drive/views/settings/settings_fixture.h"

namespace orvel::app {
namespace {

using testing::SettingsFixture;

// Bytes in one gibibyte, 2^30, for the usage cases.
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;

// Has no helpers of its own; every test uses SettingsFixture's surroundings.
class SettingsViewTest : public SettingsFixture {};

// Expects four TabButtons, left to right: account, sync, general and about, each with its text
// key, symbol name and page object name. Clicking each in turn must select that tab only. The
// selected button gets the accent tint and a 0.07 background opacity; the others get the palette's
// secondary tint and no background.
TEST_F(SettingsViewTest, TabBarShowsFourTabsInOrderAndMarksOnlyTheSelectedOne) {
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    view.show();
    // The window opens at a fixed 560 by 400 size.
    EXPECT_EQ(view.size(), QSize(560, 400));
    const struct {
        const char* name;
        const char* title;
        const char* symbol;
        const char* page;
    } tabs[] = {
        {"tab.account", "settings.account", "person.crop.circle", "accountTab"},
        {"tab.sync", "settings.sync", "arrow.triangle.2.circlepath", "syncTab"},
        {"tab.general", "settings.general", "gearshape", "generalTab"},
        {"tab.about", "settings.about", "info.circle", "aboutTab"},
    };
    // The test relies on this list coming back in bar order, which the x positions below confirm.
    const auto buttons = view.findChildren<TabButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(buttons[index]->objectName(), tabs[index].name);
        EXPECT_EQ(buttons[index]->title(), text(tabs[index].title));
        EXPECT_EQ(buttons[index]->symbol(), tabs[index].symbol);
        // Left to right in order of the bar.
        if (index > 0) {
            EXPECT_LT(buttons[index - 1]->x(), buttons[index]->x());
        }
    }
    for (int selected = 0; selected < 4; ++selected) {
        SCOPED_TRACE(tabs[selected].name);
        buttons[selected]->click();
        // SettingsView::allTabs lists the tabs in the same order as the buttons.
        EXPECT_EQ(view.tab(), SettingsView::allTabs[static_cast<std::size_t>(selected)]);
        ASSERT_NE(view.page(), nullptr);
        EXPECT_EQ(view.page()->objectName(), tabs[selected].page);
        for (int index = 0; index < 4; ++index) {
            const bool isSelected = index == selected;
            EXPECT_EQ(buttons[index]->isSelected(), isSelected);
            EXPECT_EQ(buttons[index]->tint(), isSelected ? Palette::accent() : Palette::secondary(view.palette()));
            EXPECT_EQ(buttons[index]->backgroundOpacity(), isSelected ? 0.07 : 0);
        }
    }
}

// Every page sits in the pageScroll area, which has no frame. The sync page asks for more height
// than the viewport has, so it fits only by scrolling.
TEST_F(SettingsViewTest, EveryPageScrollsWithoutAFrameSoTheTallSyncTabFits) {
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    view.show();
    auto* scroll = child<QScrollArea>(view, "pageScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(scroll->widget(), view.page());
    EXPECT_GT(view.page()->sizeHint().height(), scroll->viewport()->height());
}

// Building the view asks for nothing. Each time the account tab comes into view it asks for
// refreshUsage:true once: on first show, on returning from the sync tab, and on showing again
// after hide, three in all.
TEST_F(SettingsViewTest, AccountTabAsksForFreshUsageEachTimeItComesIntoView) {
    SettingsView view(model, environment());
    EXPECT_TRUE(model.actions.empty());
    view.show();
    EXPECT_EQ(model.actions, std::vector<std::string>{"refreshUsage:true"});
    view.showTab(SettingsView::Tab::sync);
    view.showTab(SettingsView::Tab::account);
    view.hide();
    view.show();
    // Model changes while it stays on screen ask nothing more.
    model.publish();
    EXPECT_EQ(model.actions, std::vector<std::string>(3, "refreshUsage:true"));
}

// The meter, usage line and free text appear only for a quota of at least one byte; otherwise the
// unknown label appears. Over quota, the fraction stays 1.5 and reads 150%, while free space is 0
// and the fill never passes the meter's width.
TEST_F(SettingsViewTest, AccountTabShowsUsageAndHoldsPercentagesAndFreeSpaceToTheirRange) {
    const struct {
        const char* name;
        std::optional<Usage> usage;
        bool known;
        std::int64_t free;
        double fraction;
        const char* percent;
    } cases[] = {
        {"half", Usage{5 * GiB, 10 * GiB}, true, 5 * GiB, 0.5, "50%"},
        {"over quota", Usage{15 * GiB, 10 * GiB}, true, 0, 1.5, "150%"},
        {"quota zero", Usage{5, 0}, false, 0, 0, ""},
        {"negative quota", Usage{5, -1}, false, 0, 0, ""},
        {"none", std::nullopt, false, 0, 0, ""},
    };
    SettingsView view(model, environment());
    // The view must be shown, since Qt reports every widget of a hidden window as not visible.
    view.show();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        model.usageValue = each.usage;
        model.publish();
        auto* meter = child<Meter>(view, "usageMeter");
        auto* unknown = child<PlainLabel>(view, "usageUnknown");
        ASSERT_TRUE(meter && unknown);
        EXPECT_EQ(meter->isVisible(), each.known);
        EXPECT_EQ(child(view, "usageLine")->isVisible(), each.known);
        EXPECT_EQ(unknown->isVisible(), !each.known);
        if (!each.known) continue;
        EXPECT_EQ(child<PlainLabel>(view, "usageLine")->text(),
                  format("usage.line %@ %@", {byteText(each.usage->used), byteText(each.usage->quota)}));
        EXPECT_EQ(child<PlainLabel>(view, "usageFree")->text(), format("usage.free %@", {byteText(each.free)}));
        EXPECT_DOUBLE_EQ(meter->fraction(), each.fraction);
        EXPECT_EQ(meter->accessibilityValue(), each.percent);
        EXPECT_LE(meter->fillWidth(), meter->width());
    }
}

// An email containing markup is shown literally as plain text. Once the model has no email, the
// header falls back to the signed-in text and the avatar's initials change with it.
TEST_F(SettingsViewTest, AccountTabHeaderShowsTheEmailAsPlainTextOrTheSignedInText) {
    model.emailValue = "<b>ann</b>@example.com";
    SettingsView view(model, environment());
    auto* email = child<PlainLabel>(view, "accountEmail");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->text(), "<b>ann</b>@example.com");
    EXPECT_EQ(email->textFormat(), Qt::PlainText);
    const QString initials = child<Avatar>(view, "avatar")->initials();

    model.emailValue.reset();
    model.publish();
    EXPECT_EQ(email->text(), text("account.signedIn"));
    EXPECT_NE(child<Avatar>(view, "avatar")->initials(), initials);
}

// Sign-out goes to the model as confirmSignOut. The web button opens the bundle's base URL with
// settings appended through openPage and adds no model action.
TEST_F(SettingsViewTest, AccountTabButtonsCallTheirActions) {
    SettingsView view(model, environment());
    child<QPushButton>(view, "signOutButton")->click();
    child<QPushButton>(view, "openWebButton")->click();
    EXPECT_EQ(model.actions, std::vector<std::string>{"confirmSignOut"});
    EXPECT_EQ(opened, std::vector<std::string>{"https://drive.example.test/settings"});
}

// Both signed out and signing in show the sign-in content. A new view per phase records
// refreshUsage:true on show, then signIn from the button.
TEST_F(SettingsViewTest, AccountTabInvitesToSignInWhileSignedOutOrSigningIn) {
    for (Phase phase : {Phase::signedOut, Phase::signingIn}) {
        model.phaseValue = phase;
        model.actions.clear();
        SettingsView view(model, environment());
        view.show();
        EXPECT_FALSE(child(view, "signedInContent")->isVisible());
        EXPECT_TRUE(child(view, "signedOutContent")->isVisible());
        child<QAbstractButton>(view, "signInButton")->click();
        EXPECT_EQ(model.actions, (std::vector<std::string>{"refreshUsage:true", "signIn"}));
    }
}

// Expected enabled or checked state of the sync tab's controls for one case.
struct SyncControls {
    bool syncNow;
    bool pauseEnabled;
    bool pauseOn;
    bool finder;
};

// Sync now, pause and the folder button work only when signed in, and sync now also turns off
// while paused. The extension settings button stays enabled in every case. One view serves all
// cases, so each publish must update it in place.
TEST_F(SettingsViewTest, SyncTabEnablesItsControlsByPhaseAndPause) {
    const struct {
        const char* name;
        Phase phase;
        bool paused;
        SyncControls expected;
    } cases[] = {
        {"signed out", Phase::signedOut, false, {false, false, false, false}},
        {"signing in", Phase::signingIn, false, {false, false, false, false}},
        {"signed in", Phase::signedIn, false, {true, true, false, true}},
        {"signed in and paused", Phase::signedIn, true, {false, true, true, true}},
    };
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        model.phaseValue = each.phase;
        model.pausedValue = each.paused;
        model.publish();
        auto* pause = child<SwitchButton>(view, "pauseSwitch");
        EXPECT_EQ(child(view, "syncNowButton")->isEnabled(), each.expected.syncNow);
        EXPECT_EQ(pause->isEnabled(), each.expected.pauseEnabled);
        EXPECT_EQ(pause->isChecked(), each.expected.pauseOn);
        EXPECT_EQ(child(view, "finderButton")->isEnabled(), each.expected.finder);
        EXPECT_TRUE(child(view, "extensionSettingsButton")->isEnabled());
    }
}

TEST_F(SettingsViewTest, SyncTabButtonsCallTheirActionsAndThePauseSwitchShowsTheModelsFlag) {
    model.pausedValue = true;
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    auto* pause = child<SwitchButton>(view, "pauseSwitch");
    pause->click();
    // The model flips the flag; until it says so, the switch shows the flag.
    EXPECT_TRUE(pause->isChecked());
    model.pausedValue = false;
    model.publish();
    EXPECT_FALSE(pause->isChecked());
    child<QPushButton>(view, "syncNowButton")->click();
    child<QPushButton>(view, "finderButton")->click();
    child<QPushButton>(view, "extensionSettingsButton")->click();
    // The four clicks are recorded in the order they were made.
    EXPECT_EQ(model.actions,
              (std::vector<std::string>{"togglePause", "syncNow", "openInFinder", "openExtensionSettings"}));
}

// Each status variant gets its own title key; an up-to-date status shows the same title with or
// without a time.
TEST_F(SettingsViewTest, SyncTabStatusRowTitlesEachStatus) {
    const struct {
        Status status;
        const char* title;
    } cases[] = {
        {StatusCase::UpToDate{}, "status.upToDate"},         {StatusCase::UpToDate{now}, "status.upToDate"},
        {StatusCase::Transferring{}, "menu.status.syncing"}, {StatusCase::Problem{Problem::quota}, "problem.quota"},
        {StatusCase::SignedOut{}, "menu.status.signedOut"},  {StatusCase::Paused{}, "menu.status.paused"},
        {StatusCase::Offline{}, "problem.offline"},
    };
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    auto* row = child<SettingsRow>(view, "statusRow");
    for (const auto& each : cases) {
        model.statusValue = each.status;
        model.publish();
        EXPECT_EQ(row->titleLabel()->text(), text(each.title));
    }
}

TEST_F(SettingsViewTest, SyncTabShowsTheLastSyncTimeAlsoWhilePausedAndNoneAfterSignOut) {
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    auto* row = child<SettingsRow>(view, "statusRow");
    EXPECT_TRUE(row->detailLabel()->isHidden());

    const Date lastSync = now - std::chrono::minutes(5);
    model.statusValue = StatusCase::UpToDate{lastSync};
    model.lastSyncAtValue = lastSync;
    model.publish();
    const QString updated = format("status.updated %@", {relativeTime(lastSync, now)});
    EXPECT_FALSE(row->detailLabel()->isHidden());
    EXPECT_EQ(row->detailLabel()->text(), updated);

    model.statusValue = StatusCase::Paused{};
    model.pausedValue = true;
    model.publish();
    EXPECT_EQ(row->detailLabel()->text(), updated);
    // A tab built later still knows it.
    view.showTab(SettingsView::Tab::general);
    view.showTab(SettingsView::Tab::sync);
    EXPECT_EQ(child<SettingsRow>(view, "statusRow")->detailLabel()->text(), updated);

    // Signing out clears the shared status, the stored time with it.
    model.phaseValue = Phase::signedOut;
    model.statusValue = StatusCase::SignedOut{};
    model.lastSyncAtValue.reset();
    model.publish();
    EXPECT_TRUE(child<SettingsRow>(view, "statusRow")->detailLabel()->isHidden());
}

// The line is the stored time, not a memory of the last "up to date": a
// window first opened in any other status shows it too.
TEST_F(SettingsViewTest, SyncTabFirstOpenedInAnyStatusShowsTheStoredLastSync) {
    // Three hours before the fixed now. Each status in turn is set together with this stored time
    // before a view opens on the sync tab.
    const Date lastSync = now - std::chrono::hours(3);
    const QString updated = format("status.updated %@", {relativeTime(lastSync, now)});
    const Status statuses[] = {StatusCase::Paused{}, StatusCase::Problem{Problem::quota}, StatusCase::Offline{},
                               StatusCase::Transferring{Transfer{.uploading = true, .filesTotal = 2}},
                               StatusCase::UpToDate{lastSync}};
    for (const Status& status : statuses) {
        // The variant's index names the failing status.
        SCOPED_TRACE(status.index());
        model.statusValue = status;
        model.lastSyncAtValue = lastSync;
        SettingsView view(model, environment(), SettingsView::Tab::sync);
        auto* row = child<SettingsRow>(view, "statusRow");
        EXPECT_FALSE(row->detailLabel()->isHidden());
        EXPECT_EQ(row->detailLabel()->text(), updated);
    }
}

// The counts hold only the personal space, so the shared row shows 0 items. Titles are fixed
// texts, and each row carries its symbol name in a property of its trailing widget.
TEST_F(SettingsViewTest, SyncTabCountsItemsPerFolderWithZeroForAMissingSpace) {
    model.countsValue = {{Space::personal, 1234}};
    SettingsView view(model, environment(), SettingsView::Tab::sync);
    auto* personal = child<SettingsRow>(view, "folderRow.personal");
    auto* shared = child<SettingsRow>(view, "folderRow.shared");
    ASSERT_TRUE(personal && shared);
    EXPECT_EQ(personal->titleLabel()->text(), "Мой диск");
    EXPECT_EQ(shared->titleLabel()->text(), "Общий диск компании");
    EXPECT_EQ(personal->detailLabel()->text(), format("settings.sync.items %lld", {std::int64_t{1234}}));
    EXPECT_EQ(shared->detailLabel()->text(), format("settings.sync.items %lld", {std::int64_t{0}}));
    EXPECT_EQ(personal->trailing()->property("symbol").toString(), "person.fill");
    EXPECT_EQ(shared->trailing()->property("symbol").toString(), "person.3.fill");
}

// Opening on the about tab and switching to sync moves both the page and the button selection.
TEST_F(SettingsViewTest, ExtensionSettingsCanSelectTheSyncTabFromAnyTab) {
    SettingsView view(model, environment(), SettingsView::Tab::about);
    view.showTab(SettingsView::Tab::sync);
    EXPECT_EQ(view.tab(), SettingsView::Tab::sync);
    EXPECT_EQ(view.page()->objectName(), "syncTab");
    EXPECT_TRUE(child<TabButton>(view, "tab.sync")->isSelected());
    EXPECT_FALSE(child<TabButton>(view, "tab.about")->isSelected());
}

// Version and build come from the bundle. A build given as a number instead of a string shows 0,
// and an empty bundle shows 0 for both. The maker link opens a page through openPage, while the
// web link is a model action.
TEST_F(SettingsViewTest, AboutTabShowsVersionAndBuildAndOpensItsLinks) {
    const struct {
        const char* info;
        const char* version;
        const char* build;
    } cases[] = {
        {R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": "45"})", "1.2", "45"},
        {R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": 45})", "1.2", "0"},
        {R"({})", "0", "0"},
    };
    for (const auto& each : cases) {
        // Replaces the fixture's bundle, which environment() hands to the next view.
        writeBundle(each.info);
        SettingsView view(model, environment(), SettingsView::Tab::about);
        EXPECT_EQ(child<PlainLabel>(view, "versionLine")->text(),
                  format("about.version %@ %@", {std::string(each.version), std::string(each.build)}));
        EXPECT_EQ(child<PlainLabel>(view, "productName")->text(), text("Orvel Drive"));
    }
    SettingsView view(model, environment(), SettingsView::Tab::about);
    child<LinkButton>(view, "makerLink")->click();
    child<LinkButton>(view, "webLink")->click();
    EXPECT_EQ(opened, std::vector<std::string>{"https://orvel.app/"});
    EXPECT_EQ(model.actions, std::vector<std::string>{"openWeb"});
}

}  // namespace
}  // namespace orvel::app
