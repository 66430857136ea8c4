/*
 * Checks the popover view against a recording fake model. Each test sets fields on the model and
 * calls publish so the view refreshes and its layouts settle. It then finds widgets by object name
 * and checks their visibility, texts and tints, and which actions reached the model or the
 * fixture's hooks. The fixture counts calls to the clock, service-page, quit and settings
 * callbacks, so clicks that bypass the model can be checked too. Several tests keep widget
 * pointers from before a publish to prove that the view reuses row and banner widgets by ID
 * instead of rebuilding them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include <stdexcept>

#include <chrono>
#include <string>
#include <vector>

#include "Orvel_Drive/views/components/elided_label.h"
#include "Orvel_Drive/views/components/icon_button.h"
#include "Orvel_Drive/views/components/meter.h"
#include "Orvel_Drive/views/components/palette.h"
#include "Orvel_Drive/views/components/plain_label.h"
#include "Orvel_Drive/views/components/symbol_image.h"
#include "Orvel_Drive/views/components/ui_text.h"
#include "Orvel_Drive/views/popover/banner_view.h"
#include "Orvel_Drive/views/popover/popover_view.h"
#include "Orvel_Drive/views/popover/recent_row.h"
#include "Orvel_Drive/views/popover/recent_section.h"
#include "platform/text_format.h"
#include "tests/Orvel_Drive/views/components/widget_events.h"
#include "tests/Orvel_Drive/views/fake_app_model.h"

namespace orvel::app {
namespace {

using testing::sendClick;
using testing::sendEnter;
using testing::sendLeave;

// A fixed instant serves as both the entries' update time and the fixture's starting clock. An
// entry made with entry() therefore reads as just updated until the test moves now.
const Date start = dateFromEpochMilliseconds(1'800'000'000'000);

// Builds a recent entry whose name is the ID plus ".txt", in folder "Docs", updated at start. For
// example, entry("a", true) gives name "a.txt" marked as a conflict copy.
RecentEntry entry(const std::string& id, bool conflict = false) {
    return {.id = id, .name = id + ".txt", .folder = "Docs", .updatedAt = start, .isConflict = conflict};
}

// The widget type defaults to QWidget but may be any QObject type, such as QAction or QMenu,
// because findChild searches all descendants by object name.
template <typename Widget = QWidget>
Widget& child(const QObject& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(name);
    // Throwing names the missing widget in the failure instead of dereferencing null. A renamed
    // object name in the view then fails the test with a readable message.
    if (!found) throw std::runtime_error(std::string("no widget named ") + name);
    return *found;
}

// A popover over the recording model, with a clock, service pages and quit
// that the test reads.
class PopoverTest : public ::testing::Test {
protected:
    // The popover is shown at construction so that isVisible checks and geometry reflect a
    // laid-out window from the first assertion on.
    PopoverTest() { popover.show(); }

    // Announces the model's values and lets the layouts place what changed.
    void publish() {
        model.publish();
        // Layout requests are posted events, so positions and sizes read before this would still
        // be the old ones.
        QApplication::processEvents();
    }

    // The lambdas capture this and read now at each call. Changing now later in a test therefore
    // changes the times that the next refresh shows.
    PopoverHooks hooks() {
        return {.now = [this] { return now; },
                .openServicePage = [this](const std::string& path) { pages.push_back(path); },
                .quit = [this] { ++quits; }};
    }

    test::FakeAppModel model;
    Date now = start;
    std::vector<std::string> pages;
    int quits = 0;
    int settingsOpened = 0;
    // Declared last on purpose: members are built in declaration order, so the model and every
    // counter the hooks touch exist before the popover is constructed with them.
    PopoverView popover{model, [this] { ++settingsOpened; }, hooks()};
};

TEST_F(PopoverTest, PausedDisablesSyncNowAndOffersResume) {
    model.pausedValue = true;
    model.statusValue = StatusCase::Paused{};
    publish();
    auto& syncNow = child<IconButton>(popover, "syncNowButton");
    auto& resume = child<QAbstractButton>(popover, "resumeButton");
    auto& pauseItem = child<QAction>(popover, "menuPause");
    EXPECT_FALSE(syncNow.isEnabled());
    EXPECT_TRUE(resume.isVisible());
    // The pause menu item keeps its object name but switches its text between resume and pause
    // with the paused state.
    EXPECT_EQ(pauseItem.text(), buttonText(localizedText("menu.resume")));
    EXPECT_EQ(child<SymbolImage>(popover, "statusSymbol").symbol(), "pause.fill");
    EXPECT_EQ(child<SymbolImage>(popover, "statusSymbol").tint(), Palette::warning());
    EXPECT_EQ(child<PlainLabel>(popover, "statusDetail").text(), localizedText("status.paused.hint"));
    sendClick(resume);
    // The Resume button sends the same togglePause action as the menu item; the model, not the
    // view, decides the new state.
    EXPECT_EQ(model.actions, std::vector<std::string>{"togglePause"});

    // The widget references taken above stay valid, which shows that the same widgets are updated
    // in place when the state changes back.
    model.pausedValue = false;
    model.statusValue = StatusCase::UpToDate{};
    publish();
    EXPECT_TRUE(syncNow.isEnabled());
    EXPECT_FALSE(resume.isVisible());
    EXPECT_EQ(pauseItem.text(), buttonText(localizedText("menu.pause")));
    sendClick(syncNow);
    EXPECT_EQ(model.actions.back(), "syncNow");
}

TEST_F(PopoverTest, MoreMenuItemsRunTheirActionsInOrder) {
    const QList<QAction*> items = child<QMenu>(popover, "moreMenu").actions();
    std::vector<std::string> names;
    // Separators have no object name, so they are written as "-" to check where the menu is split
    // into groups.
    for (QAction* item : items) names.push_back(item->isSeparator() ? "-" : item->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"menuSettings", "-", "menuPause", "menuSyncNow", "-", "menuOpenWeb",
                                               "menuSignOut", "-", "menuQuit"}));
    for (QAction* item : items) {
        // Separators are skipped because triggering them would do nothing useful and would hide no
        // action.
        if (!item->isSeparator()) item->trigger();
    }
    EXPECT_EQ(settingsOpened, 1);
    // Settings goes to the constructor callback and quit to the quit hook, so only four of the six
    // items reach the model. Sign out asks for confirmation rather than signing out directly.
    EXPECT_EQ(model.actions, (std::vector<std::string>{"togglePause", "syncNow", "openWeb", "confirmSignOut"}));
    EXPECT_EQ(quits, 1);
}

TEST_F(PopoverTest, DismissingTheMiddleBannerKeepsTheOthersInOrder) {
    model.bannersValue = {Banner::problem(Problem::quota), Banner::conflict(entry("a", true)),
                          Banner::problem(Problem::other)};
    publish();
    const std::vector<BannerView*> before = popover.banners();
    ASSERT_EQ(before.size(), 3u);
    sendClick(child<QAbstractButton>(*before[1], "bannerDismiss"));
    // Dismissing only tells the model the banner's ID; the view keeps showing the banner until the
    // model publishes a list without it.
    EXPECT_EQ(model.actions, std::vector<std::string>{"dismiss:c:a"});

    // The test stands in for the model's answer by removing the middle banner itself before
    // publishing again.
    model.bannersValue.erase(model.bannersValue.begin() + 1);
    publish();
    // The two remaining banners keep their widget objects, and the count of BannerView children
    // shows that the dismissed one no longer belongs to the popover.
    EXPECT_EQ(popover.banners(), (std::vector<BannerView*>{before[0], before[2]}));
    EXPECT_EQ(popover.findChildren<BannerView*>().size(), 2u);
    // Order on screen follows the model: the first banner still sits above the former third.
    EXPECT_LT(before[0]->y(), before[2]->y());
}

TEST_F(PopoverTest, BannerActionsReachTheModelOrTheServicePage) {
    struct Case {
        Banner banner;
        // A "page:" entry means the click went to the openServicePage hook with that path instead
        // of to the model.
        std::string action;  // the model's action, "page:<path>", or "" for no button
    };
    const std::vector<Case> cases = {
        {Banner::conflict(entry("a", true)), "reveal:a"},
        {Banner::problem(Problem::notSignedIn), "signIn"},
        {Banner::problem(Problem::planRequired), "page:/settings"},
        {Banner::problem(Problem::quota), "openWeb"},
        {Banner::problem(Problem::other), "syncNow"},
        {Banner::problem(Problem::tooLarge), ""},
        {Banner::problem(Problem::readOnly), ""},
        {Banner::problem(Problem::crossSpace), ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.banner.id);
        // The fixture lives for the whole loop, so the records are cleared so that each case sees
        // only its own click.
        model.actions.clear();
        pages.clear();
        model.bannersValue = {test.banner};
        publish();
        ASSERT_EQ(popover.banners().size(), 1u);
        BannerView& banner = *popover.banners().front();
        auto& button = child<QAbstractButton>(banner, "bannerAction");
        // The banner's icon must take the banner's own tint, whatever kind the case sets up.
        EXPECT_EQ(child<SymbolImage>(banner, "bannerIcon").tint(), banner.tint());
        if (test.action.empty()) {
            EXPECT_FALSE(button.isVisible());
            continue;
        }
        ASSERT_TRUE(button.isVisible());
        sendClick(button);
        std::vector<std::string> done = model.actions;
        // Model actions and opened pages are merged into one list so each click is checked to
        // cause exactly one effect, wherever it went.
        for (const std::string& page : pages) done.push_back("page:" + page);
        EXPECT_EQ(done, std::vector<std::string>{test.action});
    }
}

TEST_F(PopoverTest, RecentsShowAnEmptyStateOrRowsWithConflictTags) {
    // No recents have been published yet, so the empty-state widget shows and the section has no
    // rows.
    auto& empty = child(popover, "recentEmpty");
    EXPECT_TRUE(empty.isVisible());
    EXPECT_TRUE(popover.recentSection().rows().empty());

    model.recentsValue = {entry("plain"), entry("copy", true)};
    publish();
    EXPECT_FALSE(empty.isVisible());
    const std::vector<RecentRow*>& rows = popover.recentSection().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(child(*rows[0], "recentConflictTag").isVisible());
    EXPECT_TRUE(child(*rows[1], "recentConflictTag").isVisible());
    EXPECT_EQ(child<QLabel>(*rows[1], "recentConflictTag").text(), localizedText("recent.conflictTag"));
    // The detail line is folder, a middle dot, then the relative time. It reads "just now" because
    // the entry's update time equals the fixture clock.
    EXPECT_EQ(child<ElidedLabel>(*rows[0], "recentDetail").text(),
              QString("Docs \u00B7 ") + localizedText("time.justNow"));
}

// The name takes the row's room before it is shortened, and the conflict
// tag follows the name as drawn.
TEST_F(PopoverTest, AConflictCopysNameUsesItsRoomAndTheTagFollowsIt) {
    const QString longName = QString("Квартальный отчёт по продажам и закупкам (конфликт).xlsx");
    // The short name fits beside the tag; the long one must be elided. Both go through the same
    // geometric checks.
    for (const QString& name : {QString("Презентация (конфликт).pptx"), longName}) {
        SCOPED_TRACE(name.toStdString());
        RecentEntry copy = entry("copy", true);
        copy.name = name.toStdString();
        model.recentsValue = {copy};
        publish();
        RecentRow& row = *popover.recentSection().rows().front();
        auto& label = child<ElidedLabel>(row, "recentName");
        auto& tag = child(row, "recentConflictTag");
        auto& tile = child(row, "recentTile");
        const QFontMetricsF metrics(label.font());
        // Beside the tile only the row's margins, its spacing and the spacer of 4.
        const int textsStart = tile.geometry().right() + 1 + 10;
        // For example, with the tile ending at x 45 and contents ending at x 355, texts start at
        // 56 and room is 356 - 56 - 4 = 296 pixels for name, gap and tag.
        const double room = row.contentsRect().right() + 1 - textsStart - 4;
        // The 5 is the gap between the name as drawn and the conflict tag, the same gap asserted
        // below.
        const double needed = metrics.horizontalAdvance(name) + 5 + tag.width();
        // The tag's right edge in row coordinates shows how far the shortened name let the tag
        // reach.
        const int tagEnd = tag.mapTo(&row, QPoint(tag.width(), 0)).x();
        if (needed <= room) {
            EXPECT_EQ(label.displayedText(), name) << "needs " << needed << " of " << room;
        } else {
            EXPECT_NE(label.displayedText(), name);
            // Shortened only as needed: what is left over is less than two characters.
            EXPECT_GE(tagEnd, textsStart + room - metrics.horizontalAdvance(QString("ШШ")));
        }
        const double drawnEnd = label.mapTo(&row, QPoint(0, 0)).x() + metrics.horizontalAdvance(label.displayedText());
        // The tag follows the drawn text, not the label's full width, so the gap stays about 5
        // pixels whether or not the name was elided.
        EXPECT_NEAR(tag.mapTo(&row, QPoint(0, 0)).x() - drawnEnd, 5, 1.5);
    }
    // Guards the premise of the loop: the long name must be wider than 368, the width the width
    // test expects of the popover, so the elided branch actually runs.
    ASSERT_GT(QFontMetricsF(child<ElidedLabel>(popover, "recentName").font()).horizontalAdvance(longName), 368)
        << "the long name must not fit";
}

TEST_F(PopoverTest, RowOpensOnOneClickAndRevealsFromHoverButtonAndMenu) {
    model.recentsValue = {entry("r")};
    publish();
    RecentRow& row = *popover.recentSection().rows().front();
    auto& reveal = child<QAbstractButton>(row, "recentReveal");
    // The reveal button is a hover affordance: hidden until the pointer enters the row.
    EXPECT_FALSE(reveal.isVisible());
    sendEnter(row);
    EXPECT_TRUE(row.isHovered());
    EXPECT_TRUE(reveal.isVisible());
    // Hover draws a faint background at opacity 0.07, removed again on leave.
    EXPECT_DOUBLE_EQ(row.backgroundOpacity(), 0.07);
    sendClick(reveal);
    sendLeave(row);
    EXPECT_FALSE(reveal.isVisible());
    EXPECT_DOUBLE_EQ(row.backgroundOpacity(), 0);

    // A double click arrives as click, double-click press, release: it opens once.
    sendClick(row);
    const QPointF middle(row.width() / 2.0, row.height() / 2.0);
    QMouseEvent second(QEvent::MouseButtonDblClick, middle, row.mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(&row, &second);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, row.mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&row, &release);

    // The row offers its own actions as the context menu, so triggering them directly is what a
    // right-click menu would do.
    EXPECT_EQ(row.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> menu = row.actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0]->text(), buttonText(localizedText("action.open")));
    EXPECT_EQ(menu[1]->text(), buttonText(localizedText("action.reveal")));
    for (QAction* item : menu) item->trigger();
    EXPECT_EQ(model.actions, (std::vector<std::string>{"reveal:r", "open:r", "open:r", "reveal:r"}));
}

TEST_F(PopoverTest, RefreshKeepsRowAndBannerWidgetsByID) {
    // Twenty entries f0 to f19 and two banners give enough widgets to check reuse across
    // refreshes.
    for (int i = 0; i < 20; ++i) model.recentsValue.push_back(entry("f" + std::to_string(i)));
    model.bannersValue = {Banner::problem(Problem::quota), Banner::problem(Problem::other)};
    publish();
    const std::vector<RecentRow*> rows = popover.recentSection().rows();
    const std::vector<BannerView*> banners = popover.banners();
    // Hovering row 3 before the refresh shows that hover state survives a rebuild of the data.
    sendEnter(*rows[3]);

    // Moving the clock five minutes changes the relative-time text, so this publish changes what
    // rows show without changing which entries exist.
    now = start + std::chrono::minutes(5);
    publish();
    EXPECT_EQ(popover.recentSection().rows(), rows);
    EXPECT_EQ(popover.banners(), banners);
    EXPECT_TRUE(rows[3]->isHovered());
    EXPECT_TRUE(child(*rows[3], "recentReveal").isVisible());
    // The detail text changed while the widget stayed the same, so the row was updated in place.
    EXPECT_NE(child<ElidedLabel>(*rows[3], "recentDetail").text(),
              QString("Docs \u00B7 ") + localizedText("time.justNow"));

    // A renamed entry keeps its row; a new one gets a row of its own; order follows the model.
    model.recentsValue[3].name = "renamed.txt";
    // Trace: after the swap the order is f1, f0, f2, f3 and so on; inserting "new" gives 21
    // entries and pop_back drops f19, leaving 20 with the renamed f3 at index 4.
    std::swap(model.recentsValue[0], model.recentsValue[1]);
    model.recentsValue.insert(model.recentsValue.begin(), entry("new"));
    model.recentsValue.pop_back();
    publish();
    const std::vector<RecentRow*>& after = popover.recentSection().rows();
    ASSERT_EQ(after.size(), 20u);
    EXPECT_EQ(after[0]->entryID(), "new");
    EXPECT_EQ(after[1], rows[1]);
    EXPECT_EQ(after[2], rows[0]);
    EXPECT_EQ(after[4], rows[3]);
    EXPECT_EQ(child<ElidedLabel>(*after[4], "recentName").text(), "renamed.txt");
    EXPECT_LT(after[1]->y(), after[2]->y());
    // The row for f19 is gone rather than hidden, so the popover holds exactly 20 rows.
    EXPECT_EQ(popover.findChildren<RecentRow*>().size(), 20u);
}

TEST_F(PopoverTest, ServiceDataShowsLiterally) {
    // Text that Qt would read as rich text must appear character for character in every label fed
    // by service data.
    const std::string markup = "<img src=\"file:///x.png\"><b>x</b>";
    model.emailValue = markup;
    RecentEntry file = entry("m", true);
    file.name = markup;
    model.recentsValue = {file};
    model.bannersValue = {Banner::conflict(file)};
    publish();
    EXPECT_EQ(child<ElidedLabel>(popover, "headerAccount").text(), qText(markup));
    EXPECT_EQ(child<ElidedLabel>(*popover.recentSection().rows().front(), "recentName").text(), qText(markup));
    auto& body = child<QLabel>(*popover.banners().front(), "bannerBody");
    // The banner body must be plain text, because the conflict banner puts the file name into it.
    EXPECT_EQ(body.textFormat(), Qt::PlainText);
    EXPECT_TRUE(body.text().contains(qText(markup)));

    // The sign-in error only shows on the signed-out panel, so the phase changes before the error
    // is checked.
    model.phaseValue = Phase::signedOut;
    model.signInErrorValue = markup;
    publish();
    auto& error = child<QLabel>(popover, "signInError");
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(error.textFormat(), Qt::PlainText);
    EXPECT_EQ(error.text(), qText(markup));
}

TEST_F(PopoverTest, SignedOutOffersSignInAndSigningInShowsSpinnerAndCancel) {
    model.phaseValue = Phase::signedOut;
    publish();
    EXPECT_FALSE(child(popover, "signedInPanel").isVisible());
    auto& signIn = child<QAbstractButton>(popover, "signInButton");
    auto& spinner = child(popover, "signInSpinner");
    auto& cancel = child<QAbstractButton>(popover, "cancelSignInButton");
    EXPECT_TRUE(signIn.isVisible());
    EXPECT_FALSE(spinner.isVisible());
    EXPECT_FALSE(cancel.isVisible());
    EXPECT_FALSE(child(popover, "signInError").isVisible());
    // The click only records signIn; the fake does not move the phase, so the test sets signingIn
    // itself.
    sendClick(signIn);

    model.phaseValue = Phase::signingIn;
    publish();
    EXPECT_FALSE(signIn.isVisible());
    EXPECT_TRUE(spinner.isVisible());
    EXPECT_TRUE(cancel.isVisible());
    sendClick(cancel);
    // The settings and quit links on the signed-out panel reach the settings callback and the quit
    // hook, so the model records only the two sign-in actions.
    sendClick(child<QAbstractButton>(popover, "settingsLink"));
    sendClick(child<QAbstractButton>(popover, "quitLink"));
    EXPECT_EQ(model.actions, (std::vector<std::string>{"signIn", "cancelSignIn"}));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);

    model.phaseValue = Phase::signedIn;
    publish();
    // Signing in swaps panels: the signed-in panel shows and the signed-out one hides.
    EXPECT_TRUE(child(popover, "signedInPanel").isVisible());
    EXPECT_FALSE(child(popover, "signedOutPanel").isVisible());
}

TEST_F(PopoverTest, FooterShowsUsageOnlyWithAQuota) {
    auto& block = child(popover, "usageBlock");
    // With no usage in the model the usage block is hidden.
    EXPECT_FALSE(block.isVisible());
    // 150 used of 100 gives 150%, not held at 100, and over the 0.9 share the meter turns to the
    // error tint.
    model.usageValue = Usage{150, 100};
    publish();
    EXPECT_TRUE(block.isVisible());
    EXPECT_EQ(child<QLabel>(popover, "usagePercent").text(),
              qText(formatText(localized("%lld%"), {std::int64_t{150}})));
    EXPECT_EQ(child<Meter>(popover, "usageMeter").tint(), Palette::error());
    // A quota of 0 is treated as no quota, so the block hides again.
    model.usageValue = Usage{10, 0};
    publish();
    EXPECT_FALSE(block.isVisible());

    sendClick(child<QAbstractButton>(popover, "finderButton"));
    sendClick(child<QAbstractButton>(popover, "webButton"));
    EXPECT_EQ(model.actions, (std::vector<std::string>{"openInFinder", "openWeb"}));
}

TEST_F(PopoverTest, TransferShowsItsMeterAndTitle) {
    // One of four files done, a fraction of 0.25, and no byte total.
    model.statusValue = StatusCase::Transferring{Transfer{
        .uploading = true, .filesDone = 1, .filesTotal = 4, .bytesDone = 0, .bytesTotal = 0, .fraction = 0.25}};
    publish();
    EXPECT_EQ(child<SymbolImage>(popover, "statusSymbol").symbol(), "arrow.up");
    EXPECT_EQ(child<QLabel>(popover, "statusTitle").text(),
              qText(formatText(localized("status.uploading %lld %lld"), {std::int64_t{2}, std::int64_t{4}})));
    // With a byte total of 0 there is no byte text, so the detail line hides.
    EXPECT_FALSE(child(popover, "statusDetail").isVisible());
    auto& meter = child<Meter>(popover, "statusMeter");
    EXPECT_TRUE(meter.isVisible());
    EXPECT_DOUBLE_EQ(meter.fraction(), 0.25);

    model.statusValue = StatusCase::UpToDate{};
    publish();
    EXPECT_FALSE(meter.isVisible());
    // UpToDate without a last-sync date shows the first-sync hint, and the transfer meter hides.
    EXPECT_EQ(child<QLabel>(popover, "statusDetail").text(), localizedText("status.firstSync"));
}

}  // namespace
}  // namespace orvel::app
