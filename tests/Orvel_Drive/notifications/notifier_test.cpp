/*
 * Drives a Notifier through statusChanged and conflictsAppeared calls and checks, through a
 * recording notification centre, which notifications it posts, in what order, and with which
 * title, body, action, thread and request ID. Every notifier here reads a clock pinned to `now`,
 * so sync ages are exact. The "notify." switches and the stored first-sync flag live in
 * Preferences that the test also holds, so cases flip them mid-run and then check both the posts
 * and the stored values. Clicks are simulated by calling the handler the notifier hands to the
 * centre, and destroying the notifier must clear that handler.
 */
#include "Orvel_Drive/notifications/notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Records what is posted and keeps the handler a click would run.
class RecordingCenter : public NotificationCenter {
public:
    // Appends a copy of each notification as it arrives, so tests can compare the whole posted
    // sequence in order.
    void post(const Notification& notification) override { posted.push_back(notification); }
    // Keeps whatever handler the notifier registers; tests call it as a click would, and after the
    // notifier is destroyed they expect it to be empty.
    void setActionHandler(ActionHandler newHandler) override { handler = std::move(newHandler); }

    // Collects request IDs in posting order, which is the form most cases compare against.
    [[nodiscard]] std::vector<std::string> requestIDs() const {
        std::vector<std::string> ids;
        for (const Notification& notification : posted) ids.push_back(notification.requestID);
        return ids;
    }

    std::vector<Notification> posted;
    ActionHandler handler;
};

// The one instant every test clock returns; all sync dates are measured back from it.
const Date now = Date(std::chrono::duration<double>(1'800'000'000));

// For example, secondsAgo(599) is 599 s before `now`, and a negative age such as -30 gives a date
// after `now`.
Date secondsAgo(double seconds) { return now - std::chrono::duration<double>(seconds); }

Status problem(Problem kind) { return StatusCase::Problem{kind}; }
Status upToDate(std::optional<Date> lastSync) { return StatusCase::UpToDate{lastSync}; }
Status transferring() { return StatusCase::Transferring{Transfer{}}; }

RecentEntry entry(std::string id, bool isConflict, std::string name = "file.txt") {
    RecentEntry recent;
    recent.id = std::move(id);
    recent.name = std::move(name);
    recent.isConflict = isConflict;
    return recent;
}

// A notifier over fresh standard preferences, a fixed clock and an empty
// text table (a text reads as its key).
class NotifierTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so `folder` exists before its path is used here, and
    // `standard` and `center` exist before `notifier` is made from them.
    NotifierTest() : standard(*Preferences::suite(folder.path(), "standard")) {}

    std::unique_ptr<Notifier> makeNotifier() {
        // The clock lambda always returns `now`, so firstSync decisions never depend on real time.
        return std::make_unique<Notifier>(standard, LocalizationTable(), center, [] { return now; });
    }

    test::TempFolder folder;
    Preferences standard;
    std::shared_ptr<RecordingCenter> center = std::make_shared<RecordingCenter>();
    std::unique_ptr<Notifier> notifier = makeNotifier();
};

// Notification fields run title, body, action, thread, request ID. Both problem kinds share action
// "plans" and thread "quota", while conflicts use "reveal:" plus the entry id as action and
// "conflict." plus the id as request ID.
TEST_F(NotifierTest, PostsEachKindWithItsTextsActionThreadAndRequestID) {
    notifier->statusChanged(StatusCase::Offline{}, problem(Problem::planRequired));
    notifier->statusChanged(problem(Problem::planRequired), problem(Problem::quota));
    // A sync 5 s old is well inside the first-sync window, so this posts the firstSync
    // notification.
    notifier->statusChanged(transferring(), upToDate(secondsAgo(5)));
    // "a" is in the old list and is not a conflict copy, so only c7 posts, and its name follows
    // the body key after a space.
    notifier->conflictsAppeared({entry("a", false)}, {entry("c7", true, "Report (conflict).docx"), entry("a", false)});

    EXPECT_THAT(
        center->posted,
        ElementsAre(Notification{"problem.planRequired", "notify.plan.body", "plans", "quota", "plan"},
                    Notification{"problem.quota", "notify.quota.body", "plans", "quota", "quota"},
                    Notification{"notify.firstSync.title", "notify.firstSync.body", "finder", "firstSync", "firstSync"},
                    Notification{"notify.conflict.title", "notify.conflict.body Report (conflict).docx", "reveal:c7",
                                 "conflict", "conflict.c7"}));
}

// Only quota and planRequired notify, and only when the new status carries a problem different
// from the old one; moving away from a problem, and an up-to-date status without a sync date, post
// nothing.
TEST_F(NotifierTest, ProblemsNotifyOnlyWhenTheyNeedAPlanOrSpace) {
    struct Case {
        const char* name;
        Status from;
        Status to;
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases = {
        {"quota appears", StatusCase::Offline{}, problem(Problem::quota), {"quota"}},
        {"plan appears", upToDate(std::nullopt), problem(Problem::planRequired), {"plan"}},
        {"quota turns into plan", problem(Problem::quota), problem(Problem::planRequired), {"plan"}},
        {"plan turns into quota", problem(Problem::planRequired), problem(Problem::quota), {"quota"}},
        {"same problem again", problem(Problem::quota), problem(Problem::quota), {}},
        {"other problem", transferring(), problem(Problem::tooLarge), {}},
        {"not signed in", transferring(), problem(Problem::notSignedIn), {}},
        {"offline", problem(Problem::quota), StatusCase::Offline{}, {}},
        {"paused", problem(Problem::quota), StatusCase::Paused{}, {}},
        {"signed out", problem(Problem::planRequired), StatusCase::SignedOut{}, {}},
        {"transferring", problem(Problem::quota), transferring(), {}},
        {"up to date without a date", problem(Problem::quota), upToDate(std::nullopt), {}},
    };
    // One notifier serves every case; only the record of posts is cleared, which works because no
    // case here reaches an up-to-date status with a date.
    for (const Case& testCase : cases) {
        center->posted.clear();
        notifier->statusChanged(testCase.from, testCase.to);
        EXPECT_THAT(center->requestIDs(), ElementsAreArray(testCase.posted)) << testCase.name;
    }
}

// A quota problem interrupted by a transfer posts again when it comes back, because only the from
// and to statuses of each call are compared.
TEST_F(NotifierTest, AProblemThatClearsAndComesBackNotifiesAgain) {
    notifier->statusChanged(StatusCase::Offline{}, problem(Problem::quota));
    notifier->statusChanged(problem(Problem::quota), transferring());
    notifier->statusChanged(transferring(), problem(Problem::quota));
    EXPECT_THAT(center->requestIDs(), ElementsAre("quota", "quota"));
}

// Ages 599.9 and 600 mark the bound as strictly under 600 s, and an age of -30 (a sync date after
// `now`) still counts as fresh.
TEST_F(NotifierTest, FirstSyncCountsOnlyASyncLessThanTenMinutesOld) {
    struct Case {
        double age;
        bool fires;
    };
    const std::vector<Case> cases = {{0, true}, {599, true}, {599.9, true}, {600, false}, {3600, false}, {-30, true}};
    for (const Case& testCase : cases) {
        // Each case needs its own preferences, because a stored first-sync flag would silence
        // every later case.
        test::TempFolder own;
        Preferences fresh = *Preferences::suite(own.path(), "standard");
        auto recording = std::make_shared<RecordingCenter>();
        Notifier fresher(fresh, LocalizationTable(), recording, [] { return now; });
        fresher.statusChanged(transferring(), upToDate(secondsAgo(testCase.age)));
        EXPECT_EQ(recording->requestIDs(),
                  testCase.fires ? std::vector<std::string>{"firstSync"} : std::vector<std::string>{})
            << testCase.age;
        // The flag is written only when the notification fires; a sync that is too old leaves it
        // unset, so a later fresh sync can still notify.
        EXPECT_EQ(fresh.boolean(Notifier::firstSyncDoneKey), testCase.fires ? std::optional(true) : std::nullopt)
            << testCase.age;
    }
}

// The done flag sits in `standard`, so the repeat call and a notifier rebuilt over the same
// preferences both stay silent.
TEST_F(NotifierTest, FirstSyncNotifiesOnceForEveryNotifierOfTheInstallation) {
    notifier->statusChanged(transferring(), upToDate(secondsAgo(1)));
    notifier->statusChanged(transferring(), upToDate(secondsAgo(1)));
    notifier = makeNotifier();  // the next start of the application
    notifier->statusChanged(transferring(), upToDate(secondsAgo(1)));
    EXPECT_THAT(center->requestIDs(), ElementsAre("firstSync"));
}

// With the switch off, a fresh sync still sets the done flag without posting, so turning the
// switch back on has nothing left to deliver.
TEST_F(NotifierTest, FirstSyncWithItsSwitchOffIsRememberedSoTurningItOnBringsNothingLate) {
    standard.setBool("notify.firstSync", false);
    notifier->statusChanged(transferring(), upToDate(secondsAgo(1)));
    EXPECT_EQ(standard.boolean(Notifier::firstSyncDoneKey), true);
    standard.setBool("notify.firstSync", true);
    notifier->statusChanged(transferring(), upToDate(secondsAgo(1)));
    EXPECT_THAT(center->posted, IsEmpty());
}

// Each switch is turned off only after construction, so a post that still gets through would mean
// the switch was read once at start.
TEST_F(NotifierTest, EachSwitchSilencesOnlyItsOwnRulesAndIsReadAtEachDecision) {
    struct Case {
        const char* switchKey;
        std::vector<std::string> posted;
    };
    // The quota switch silences both planRequired and quota, because both problem rules sit under
    // the quota kind.
    const std::vector<Case> cases = {
        {"notify.quota", {"firstSync", "conflict.c1"}},
        {"notify.firstSync", {"plan", "quota", "conflict.c1"}},
        {"notify.conflict", {"plan", "quota", "firstSync"}},
    };
    for (const Case& testCase : cases) {
        test::TempFolder own;
        Preferences fresh = *Preferences::suite(own.path(), "standard");
        auto recording = std::make_shared<RecordingCenter>();
        Notifier switched(fresh, LocalizationTable(), recording, [] { return now; });
        // Turned off after the notifier started: the settings view changes it while the application runs.
        fresh.setBool(testCase.switchKey, false);
        switched.statusChanged(StatusCase::Offline{}, problem(Problem::planRequired));
        switched.statusChanged(problem(Problem::planRequired), problem(Problem::quota));
        // Going from quota to a sync 1 s old ends the problem without a post and fires firstSync.
        switched.statusChanged(problem(Problem::quota), upToDate(secondsAgo(1)));
        switched.conflictsAppeared({entry("a", false)}, {entry("c1", true)});
        EXPECT_THAT(recording->requestIDs(), ElementsAreArray(testCase.posted)) << testCase.switchKey;
    }
}

// An entry is new when its id is missing from the old list. An empty old list counts as a first
// load and posts nothing, and ids seen before stay quiet even if now flagged as conflicts.
TEST_F(NotifierTest, ConflictsNotifyOnlyForCopiesNewToTheList) {
    struct Case {
        const char* name;
        std::vector<RecentEntry> old;
        std::vector<RecentEntry> now;
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases = {
        {"first load", {}, {entry("c1", true), entry("c2", true)}, {}},
        {"new copies in list order",
         {entry("a", false)},
         {entry("c2", true), entry("b", false), entry("c1", true)},
         {"conflict.c2", "conflict.c1"}},
        {"already listed", {entry("c1", true), entry("a", false)}, {entry("a", false), entry("c1", true)}, {}},
        {"not a conflict copy", {entry("a", false)}, {entry("b", false), entry("a", false)}, {}},
        {"listed earlier as a plain file", {entry("x", false)}, {entry("x", true)}, {}},
        {"left the list and came back", {entry("a", false)}, {entry("c1", true)}, {"conflict.c1"}},
        {"list emptied", {entry("c1", true)}, {}, {}},
    };
    for (const Case& testCase : cases) {
        center->posted.clear();
        // The same notifier runs every case, and c1 posts again in "left the list and came back"
        // after already posting earlier, so only the two lists passed in decide.
        notifier->conflictsAppeared(testCase.old, testCase.now);
        EXPECT_THAT(center->requestIDs(), ElementsAreArray(testCase.posted)) << testCase.name;
    }
}

// Actions must match exactly: "finder", "plans", or the "reveal:" prefix with the rest passed on
// unchanged, even when empty or itself prefixed. Other capitals, trailing spaces, a missing colon
// or unknown names call nothing.
TEST_F(NotifierTest, ClicksRunTheCallbackTheirActionNames) {
    struct Case {
        const char* action;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"finder", {"finder"}},
        {"plans", {"plans"}},
        {"reveal:item-42", {"reveal item-42"}},
        {"reveal:reveal:x", {"reveal reveal:x"}},
        {"reveal:", {"reveal "}},
        {"", {}},
        {"Finder", {}},
        {"plans ", {}},
        {"reveal", {}},
        {"finder:x", {}},
        {"open", {}},
    };
    std::vector<std::string> calls;
    notifier->onOpenFinder = [&] { calls.emplace_back("finder"); };
    notifier->onOpenPlans = [&] { calls.emplace_back("plans"); };
    notifier->onReveal = [&](const std::string& identifier) { calls.push_back("reveal " + identifier); };
    // The handler must already be set after construction, before any callback is assigned, so the
    // callbacks are looked up when a click arrives.
    ASSERT_TRUE(center->handler) << "the notifier listens to the centre's clicks";
    for (const Case& testCase : cases) {
        calls.clear();
        center->handler(testCase.action);  // the way a click arrives
        EXPECT_EQ(calls, testCase.calls) << '"' << testCase.action << '"';
    }
}

TEST_F(NotifierTest, ClicksWithoutCallbacksDoNothingAndAGoneNotifierHearsNoMore) {
    // No callbacks are assigned, so these calls must simply return.
    for (const char* action : {"finder", "plans", "reveal:x"}) notifier->handle(action);
    notifier.reset();
    // Destroying the notifier must clear the centre's handler, so a later click cannot reach the
    // destroyed object.
    EXPECT_FALSE(center->handler);
}

// All three switches default to true. A stored Boolean overrides the default, but a value of
// another type falls back to it, and defaults are never written into the preferences.
TEST_F(NotifierTest, EverySwitchReadsOnUntilTheUserTurnsItOff) {
    EXPECT_THAT(Notifier::registeredDefaults(), ElementsAre(std::pair<std::string, bool>{"notify.firstSync", true},
                                                            std::pair<std::string, bool>{"notify.conflict", true},
                                                            std::pair<std::string, bool>{"notify.quota", true}));
    standard.setBool("notify.conflict", false);
    standard.setString("notify.quota", "no");  // not a Boolean: the default holds
    EXPECT_TRUE(notifier->isEnabled(Notifier::Kind::firstSync));
    EXPECT_FALSE(notifier->isEnabled(Notifier::Kind::conflict));
    EXPECT_TRUE(notifier->isEnabled(Notifier::Kind::quota));
    // switchValue reads straight from the Preferences it is given, so it needs no notifier.
    EXPECT_FALSE(Notifier::switchValue(standard, Notifier::Kind::conflict));
    EXPECT_FALSE(standard.contains("notify.firstSync")) << "defaults are not stored";
}

// With no preferences every switch reads on, and the done flag is kept for this notifier alone, so
// the second fresh sync posts nothing.
TEST(NotifierWithoutPreferences, EverySwitchIsOnAndFirstSyncFiresOnceARun) {
    auto center = std::make_shared<RecordingCenter>();
    Notifier notifier(std::nullopt, LocalizationTable(), center, [] { return now; });
    notifier.statusChanged(StatusCase::Offline{}, problem(Problem::quota));
    notifier.statusChanged(transferring(), upToDate(secondsAgo(1)));
    notifier.statusChanged(transferring(), upToDate(secondsAgo(1)));
    notifier.conflictsAppeared({entry("a", false)}, {entry("c1", true)});
    EXPECT_THAT(center->requestIDs(), ElementsAre("quota", "firstSync", "conflict.c1"));
}

// Each kind's raw value parses back to the same kind, and its preference key is "notify." plus
// that raw value.
TEST(NotifierKind, RawValuesRoundTripAndNothingElseParses) {
    for (Notifier::Kind kind : Notifier::allKinds) {
        EXPECT_EQ(Notifier::kindFromRawValue(Notifier::rawValue(kind)), kind);
        EXPECT_EQ(Notifier::preferenceKey(kind), "notify." + std::string(Notifier::rawValue(kind)));
    }
    // Parsing is exact: wrong case, a trailing space, the full preference key, and the request ID
    // "plan" all give no kind.
    for (const char* text : {"", "FirstSync", "quota ", "notify.quota", "plan"}) {
        EXPECT_EQ(Notifier::kindFromRawValue(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace orvel::app
