/*
 * Exercises AppModel end to end against a fake drive service reached over a real curl transport,
 * with fakes for token storage, the workspace, the login item, the wake watcher, alerts, mounts
 * and notifications. The fixture keeps each dependency as a field, and dependencies() copies them
 * into a new AppModelDependencies on every start(), so a test can swap storage, lockTimeout,
 * indexReader or notifier before starting and may call start() again to replace the model. Both
 * clocks are fields that tests move by hand, and the periodic intervals are a day long, so work
 * happens only on explicit calls. Most calls are followed by settle(), which runs GUI events until
 * backgroundJobs() reaches zero.
 */
#include "Orvel_Drive/model/app_model.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "Orvel_Drive/notifications/notifier.h"
#include "shared/transport/curl_transport.h"
#include "tests/Orvel_Drive/lock_held_elsewhere.h"
#include "tests/Orvel_Drive/model/model_fakes.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

using namespace std::chrono_literals;
using test::FakeTokenStorage;
using test::ScriptedSignIn;

// Runs the GUI thread's events until `condition` holds; false after a
// generous deadline. A short timer wakes the loop to check the deadline.
bool waitUntil(const std::function<bool()>& condition) {
    // Thirty seconds leaves room for slow workers; callers wrap the result in ASSERT, so a hang
    // fails the test instead of blocking it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The timer posts an event every 10 ms, so processEvents with WaitForMoreEvents returns at
    // least that often, and the condition and the deadline are checked again even when nothing
    // else happens.
    QTimer wake;
    wake.start(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// True when another open file description could not take the lock at `path` now.
bool isLockedElsewhere(const std::filesystem::path& path) {
    // Opened without O_CREAT, so a lock file that does not exist yet counts as unlocked.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return false;
    // LOCK_NB makes flock fail at once instead of blocking. flock locks belong to the open file
    // description, so a lock the model holds in this same process still makes this call fail, and
    // a lock taken here is dropped again by close.
    bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

class AppModelTest : public ::testing::Test {
protected:
    orvel::test::TempFolder folder;
    fake::FakeDriveService service;
    Preferences group = *Preferences::suite(folder / "prefs", "group.test");
    SharedState shared{group};
    std::filesystem::path container = folder / "container";
    std::filesystem::path indexFile = container / "FileProvider" / "index-v1.json";
    std::filesystem::path lockFile = container / "Auth" / "refresh.lock";
    // One registry rooted in the container; domain() asks it for the manager of the fixed
    // "orvel-drive" domain, which is empty before registration and after sign-out.
    std::shared_ptr<fp::DomainRegistry> domains = std::make_shared<fp::DomainRegistry>(container);
    std::shared_ptr<FakeTokenStorage> storage = std::make_shared<FakeTokenStorage>();
    std::shared_ptr<test::FakeWorkspace> workspace = std::make_shared<test::FakeWorkspace>();
    std::shared_ptr<test::FakeLoginItem> loginItem = std::make_shared<test::FakeLoginItem>();
    std::shared_ptr<test::FakeWakeWatcher> wake = std::make_shared<test::FakeWakeWatcher>();
    std::shared_ptr<test::FakeAlerts> alerts = std::make_shared<test::FakeAlerts>();
    std::shared_ptr<test::FakeMountLauncher> mounts = std::make_shared<test::FakeMountLauncher>();
    std::filesystem::path mountPoint = folder / "home" / "Orvel Drive";
    // Both clocks start at fixed values and move only when a test changes these fields, which the
    // model reads through the lambdas in dependencies().
    std::chrono::steady_clock::time_point steadyNow{1h};
    Date wallNow{std::chrono::duration<double>(1'800'000'000)};
    std::function<std::shared_ptr<SignInAttempt>()> nextSignIn;
    int signInsStarted = 0;
    // Passed as signOutLockTimeout; one test shortens it, so that a sign-out waiting on a held
    // refresh lock gives up quickly.
    RefreshLock::Seconds lockTimeout{10};
    std::shared_ptr<Workers> workers = std::make_shared<Workers>();
    // The real reader by default; the long-read test replaces it before start() with a reader it
    // can hold.
    IndexSummaryReader indexReader = readIndexSummary;
    std::shared_ptr<ModelObserver> notifier =
        std::make_shared<Notifier>(std::nullopt, LocalizationTable{}, std::make_shared<test::FakeNotificationCenter>());
    std::unique_ptr<AppModel> model;

    // Reads the fields at call time, so a field changed after start() reaches only the next model.
    // makeSignIn counts each attempt before calling nextSignIn, which a test must set first,
    // because calling an empty std::function throws std::bad_function_call.
    AppModelDependencies dependencies() {
        AppModelDependencies deps;
        deps.storage = storage;
        deps.domains = domains;
        deps.shared = shared;
        deps.baseURL = URL::parse(service.baseURL()).value();
        deps.makeTransport = [] { return std::make_shared<CurlTransport>(userAgent("test")); };
        deps.indexFile = indexFile;
        deps.refreshLockFile = lockFile;
        deps.signOutLockTimeout = lockTimeout;
        deps.observer = notifier;
        deps.workers = workers;
        deps.indexReader = indexReader;
        deps.makeSignIn = [this] {
            ++signInsStarted;
            return nextSignIn();
        };
        deps.workspace = workspace;
        deps.loginItem = loginItem;
        deps.wakeWatcher = wake;
        deps.alerts = alerts;
        deps.mountLauncher = mounts;
        deps.mountPoint = mountPoint;
        deps.wallClock = [this] { return wallNow; };
        deps.steadyClock = [this] { return steadyNow; };
        // The tests tick by hand.
        deps.slowInterval = 24h;
        deps.fastInterval = 24h;
        return deps;
    }

    // Tokens come from the fake service's auth, so the tests can later ask whether they were
    // revoked; they expire 3600 s after the system clock, not after wallNow.
    Tokens issue() {
        fake::IssuedTokens issued = service.auth().issueTokens();
        return Tokens{issued.accessToken, issued.refreshToken, secondsSince1970(systemNow()) + 3600, issued.clientId,
                      issued.scope};
    }

    // The new model is built before the old one is destroyed by the assignment; then its start-up
    // background jobs are drained.
    void start() {
        model = std::make_unique<AppModel>(dependencies());
        model->start();
        settle();
    }
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return model->backgroundJobs() == 0; }));
    }

    [[nodiscard]] std::optional<fp::DomainManager> domain() const {
        return domains->manager(fp::Domain{"orvel-drive", "Orvel Drive"});
    }
    [[nodiscard]] std::size_t usageRequests() const { return service.requestCount("/api/drive/usage"); }
    [[nodiscard]] std::size_t revocations() const { return service.requestCount("/oauth/revoke"); }

    // The scripted attempt returns these tokens and this email when it runs; both are captured by
    // value, so nextSignIn stays valid after this call returns.
    void signInAs(std::optional<std::string> email, const Tokens& tokens) {
        nextSignIn = [=] {
            return std::make_shared<ScriptedSignIn>([=] { return SignInFlow::Result{tokens, email}; });
        };
        model->signIn();
        settle();
    }

    // Builds an index of exactly these items and saves it to indexFile, where the model's index
    // reader looks.
    void writeIndex(const std::vector<DriveItem>& items) {
        ItemIndex index;
        for (const DriveItem& item : items) index.upsert(item);
        index.save(indexFile);
    }
};

// Items are in the personal space by default and all share one owner, which the recents test
// expects to become the account's email when none is known.
DriveItem file(std::string id, std::string name, std::int64_t updatedAt, Space space = Space::personal) {
    DriveItem item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.space = space;
    item.updatedAt = updatedAt;
    item.owner = "owner@example.com";
    return item;
}

// Tokens in storage plus a stored email are enough: start() ends signed in, with the domain
// registered and connected and exactly one usage request.
TEST_F(AppModelTest, StartsSignedInFromTheKeychainAndRegistersTheDomain) {
    storage->save(issue());
    shared.setEmail("user@example.com");
    loginItem->enabled = true;
    start();
    EXPECT_EQ(model->phase(), Phase::signedIn);
    EXPECT_EQ(model->email(), "user@example.com");
    EXPECT_TRUE(model->launchesAtLogin());
    ASSERT_TRUE(domain());
    EXPECT_TRUE(domain()->isConnected());
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));
    ASSERT_TRUE(model->usage());
    EXPECT_EQ(usageRequests(), 1u);
}

TEST_F(AppModelTest, StartsSignedOutWithoutTokensOrWithAnUnreadableKeychain) {
    // The first pass has no tokens; the second saves tokens but makes loading them fail. start()
    // builds a new model for each pass, and both passes must end signed out with no domain and no
    // usage request.
    for (bool unreadable : {false, true}) {
        storage->failLoad(unreadable);
        if (unreadable) storage->save(issue());
        start();
        EXPECT_EQ(model->phase(), Phase::signedOut) << unreadable;
        EXPECT_EQ(model->status(), Status(StatusCase::SignedOut{}));
        EXPECT_FALSE(domain());
        EXPECT_EQ(usageRequests(), 0u);
    }
}

// Pause and a quota problem are both set: the status shows Paused, yet lastSyncAt still comes from
// the shared state, and sign-out then clears it.
TEST_F(AppModelTest, TheStoredLastSyncIsReadWhateverTheStatus) {
    storage->save(issue());
    const Date lastSync = dateFromEpochMilliseconds(1'700'000'000'000);
    shared.setLastSyncAt(lastSync);
    ASSERT_TRUE(shared.setPaused(true));
    shared.setProblem(Problem::quota);
    start();
    EXPECT_EQ(model->status(), Status(StatusCase::Paused{}));
    EXPECT_EQ(model->lastSyncAt(), lastSync);

    model->signOut();
    settle();
    EXPECT_EQ(model->lastSyncAt(), std::nullopt);
}

TEST_F(AppModelTest, StartWhilePausedDisconnectsTheDomainAfterAddingIt) {
    storage->save(issue());
    ASSERT_TRUE(shared.setPaused(true));
    start();
    ASSERT_TRUE(domain());
    EXPECT_FALSE(domain()->isConnected());
    EXPECT_EQ(domain()->disconnectReason(), "pause.reason");
    EXPECT_EQ(model->status(), Status(StatusCase::Paused{}));
}

// Usage is throttled on the steady clock. After the fetch at start, nothing is requested 299 s
// later, the second request goes out at 300 s, and forcing sends a third at once. Moving the wall
// clock back 48 hours changes none of this.
TEST_F(AppModelTest, UsageIsFetchedAtMostEveryFiveMinutesOfTheSteadyClockUnlessForced) {
    storage->save(issue());
    service.drive().addFile("personal", "a.txt", "a");
    start();
    EXPECT_EQ(usageRequests(), 1u);
    EXPECT_EQ(model->email(), "alex@example.com");  // none was stored: the service says
    EXPECT_EQ(shared.email(), "alex@example.com");
    wallNow -= std::chrono::hours(48);  // a wall clock set back changes nothing
    steadyNow += 299s;
    model->refreshUsage(false);
    settle();
    EXPECT_EQ(usageRequests(), 1u);
    steadyNow += 1s;
    model->refreshUsage(false);
    settle();
    EXPECT_EQ(usageRequests(), 2u);
    model->refreshUsage(true);
    settle();
    EXPECT_EQ(usageRequests(), 3u);
}

// A 500 answer keeps the earlier usage and sets no problem. With the storage emptied, the refusal
// sets Problem::notSignedIn, which shows as the status and as a single "p:notSignedIn" banner, and
// the earlier usage is still kept.
TEST_F(AppModelTest, UsageRefusedAsNotSignedInRecordsTheProblemOtherFailuresKeepTheUsage) {
    storage->save(issue());
    start();
    const std::optional<Usage> before = model->usage();
    ASSERT_TRUE(before);

    service.failures().failNext(1, 500, {}, "/api/drive/usage");
    model->refreshUsage(true);
    settle();
    EXPECT_EQ(model->usage(), before);
    EXPECT_EQ(shared.problem(), std::nullopt);

    storage->clear();  // the extension signed out meanwhile
    model->refreshUsage(true);
    settle();
    EXPECT_EQ(shared.problem(), Problem::notSignedIn);
    EXPECT_EQ(model->status(), Status(StatusCase::Problem{Problem::notSignedIn}));
    ASSERT_EQ(model->banners().size(), 1u);
    EXPECT_EQ(model->banners()[0].id, "p:notSignedIn");
    EXPECT_EQ(model->usage(), before);
}

TEST_F(AppModelTest, AUsageAnswerOfAnEarlierSessionIsDropped) {
    storage->save(issue());
    start();
    // The first session's usage request is held at the service until it is released, so its answer
    // arrives only after a sign-out and a new sign-in.
    std::shared_ptr<fake::HeldRequest> held = service.failures().holdNext("/api/drive/usage");
    model->refreshUsage(true);
    ASSERT_TRUE(held->waitUntilHeld(10s));
    model->signOut();
    ASSERT_TRUE(waitUntil([this] { return model->phase() == Phase::signedOut; }));
    const Tokens tokens = issue();
    nextSignIn = [tokens] {
        return std::make_shared<ScriptedSignIn>([tokens] { return SignInFlow::Result{tokens, "user@example.com"}; });
    };
    model->signIn();
    ASSERT_TRUE(waitUntil([this] { return model->phase() == Phase::signedIn && model->usage(); }));
    const std::optional<Usage> current = model->usage();

    // Raising the quota makes the late answer differ from the current usage, so taking it would
    // show in model->usage().
    service.drive().setQuota(current->quota + 1);  // what the late answer would show
    held->release();
    settle();
    EXPECT_EQ(model->usage(), current);
    EXPECT_EQ(shared.problem(), std::nullopt);
}

// A sign-in over a running session saves the tokens, clears the problem set before, resolves the
// domain's notAuthenticated error and fetches usage at once, though still within five minutes of
// the first request.
TEST_F(AppModelTest, SignInSavesTheTokensAddsTheDomainAndFetchesUsageAtOnce) {
    storage->save(issue());
    start();
    EXPECT_EQ(usageRequests(), 1u);
    shared.setProblem(Problem::other);
    const Tokens tokens = issue();
    signInAs("user@example.com", tokens);
    EXPECT_EQ(model->phase(), Phase::signedIn);
    EXPECT_EQ(model->email(), "user@example.com");
    EXPECT_EQ(shared.email(), "user@example.com");
    EXPECT_EQ(storage->stored(), tokens);
    EXPECT_EQ(shared.problem(), std::nullopt);
    EXPECT_EQ(model->signInError(), std::nullopt);
    ASSERT_TRUE(domain());
    EXPECT_EQ(domain()->resolvedErrors(),
              std::vector<fp::Error>{fp::Error::fileProvider(fp::FileProviderCode::notAuthenticated)});
    EXPECT_EQ(usageRequests(), 2u);  // no five-minute wait after a new sign-in
}

// A sign-in clears the shared status, the pause with it: the domain must
// then be connected, as the popover says, or nothing syncs.
TEST_F(AppModelTest, ASignInWhilePausedResumesTheDomainItShowsResumed) {
    storage->save(issue());
    shared.setEmail("user@example.com");
    start();
    model->togglePause();
    settle();
    ASSERT_FALSE(domain()->isConnected());
    mounts->setRunning(false);  // the paused mount ended

    // With the paused mount marked as ended, the sign-in must also launch a second mount.
    signInAs("user@example.com", issue());
    EXPECT_FALSE(shared.paused());
    EXPECT_FALSE(model->paused());
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));
    EXPECT_TRUE(domain()->isConnected());
    EXPECT_EQ(mounts->launched().size(), 2u) << "mounted again";
}

// Each case starts from new storage and an empty container, so whether a domain exists afterwards
// depends only on storedBefore. failSave is set after start(), so only the sign-in's save can
// fail.
TEST_F(AppModelTest, FailedSignInsEndAsBeforeWithTheirText) {
    struct Case {
        const char* name;
        bool storedBefore;
        std::function<SignInFlow::Result()> outcome;  // none: the user cancels
        bool saveFails;
        Phase expectedPhase;
        std::optional<std::string> expectedError;
    };
    auto denied = []() -> SignInFlow::Result { throw SignInError::denied("Access was refused"); };
    const Tokens tokens = issue();
    auto succeeds = [tokens] { return SignInFlow::Result{tokens, std::nullopt}; };
    const Case cases[] = {
        {"cancelled", false, nullptr, false, Phase::signedOut, std::nullopt},
        {"denied", false, denied, false, Phase::signedOut, "Access was refused"},
        // The browser hears of it, and the user reads why in words of theirs.
        {"tokens not saved", false, succeeds, true, Phase::signedOut, "signin.notSaved"},
        {"new sign-in denied keeps the session", true, denied, false, Phase::signedIn, "Access was refused"},
        {"new sign-in cancelled keeps the session", true, nullptr, false, Phase::signedIn, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before start(), because dependencies() hands this pointer to the new model.
        storage = std::make_shared<FakeTokenStorage>(c.storedBefore ? std::optional<Tokens>(issue()) : std::nullopt);
        std::filesystem::remove_all(container);
        start();
        storage->failSave(c.saveFails);
        std::shared_ptr<ScriptedSignIn> attempt =
            c.outcome ? std::make_shared<ScriptedSignIn>(c.outcome) : ScriptedSignIn::waitingForCancel();
        nextSignIn = [attempt] { return attempt; };
        const int startedBefore = signInsStarted;
        model->signIn();
        EXPECT_EQ(model->phase(), Phase::signingIn);
        model->signIn();  // one at a time
        // makeSignIn ran once for both calls.
        EXPECT_EQ(signInsStarted, startedBefore + 1);
        if (!c.outcome) {
            const std::size_t openedBefore = workspace->openedURLs.size();
            model->reopenSignInPage();
            ASSERT_EQ(workspace->openedURLs.size(), openedBefore + 1);
            EXPECT_EQ(workspace->openedURLs.back(), "https://auth.example.com/authorize?state=s");
            model->cancelSignIn();
        }
        settle();
        EXPECT_EQ(model->phase(), c.expectedPhase);
        EXPECT_EQ(model->signInError(), c.expectedError);
        EXPECT_EQ(domain().has_value(), c.storedBefore);
        // The attempt records that its tokens were not kept only in the case whose save fails.
        EXPECT_EQ(attempt->notKept(), c.saveFails);
    }
}

// Signing in as another address removes the old account's traces: its access token is revoked at
// the service, the index file is deleted and recents are emptied, while the new tokens are stored
// and stay active.
TEST_F(AppModelTest, SigningInAsAnotherAccountClearsTheOldAccountFirst) {
    const Tokens old = issue();
    storage->save(old);
    shared.setEmail("old@example.com");
    start();
    writeIndex({file("f1", "a.txt", 1'700'000'000'000)});
    model->refreshRecents();
    settle();
    ASSERT_EQ(model->recents().size(), 1u);

    const Tokens fresh = issue();
    signInAs("new@example.com", fresh);
    EXPECT_EQ(model->email(), "new@example.com");
    EXPECT_EQ(shared.email(), "new@example.com");
    EXPECT_EQ(storage->stored(), fresh);
    EXPECT_FALSE(std::filesystem::exists(indexFile));
    EXPECT_TRUE(model->recents().empty());
    ASSERT_TRUE(domain());
    EXPECT_FALSE(service.auth().isAccessTokenActive(old.accessToken));
    EXPECT_TRUE(service.auth().isAccessTokenActive(fresh.accessToken));
    EXPECT_TRUE(service.auth().isRefreshTokenActive(*fresh.refreshToken));
}

// Revocations per case: an access and a refresh token give 2, an access token alone gives 1, and
// storage emptied before sign-out gives 0. Local state is cleared in every case.
TEST_F(AppModelTest, SignOutClearsEverythingLocallyThenRevokesWhatWasStored) {
    struct Case {
        const char* name;
        bool stored;
        bool withRefreshToken;
        std::size_t revocations;
    };
    const Case cases[] = {
        {"tokens", true, true, 2},
        {"no refresh token", true, false, 1},
        {"nothing stored", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(container);
        // Empties the fake service's request log, so revocations() counts only this case's
        // requests.
        service.requests().clear();
        Tokens tokens = issue();
        if (!c.withRefreshToken) tokens.refreshToken.reset();
        storage = std::make_shared<FakeTokenStorage>(tokens);
        shared.setEmail("user@example.com");
        start();
        writeIndex({file("f1", "a.txt", 1'700'000'000'000)});
        shared.setProblem(Problem::quota);
        // Emptied after start(), so the model still counts as signed in when signOut() runs, and
        // finds nothing to revoke.
        if (!c.stored) storage->clear();

        model->signOut();
        settle();
        EXPECT_EQ(model->phase(), Phase::signedOut);
        EXPECT_EQ(model->email(), std::nullopt);
        EXPECT_EQ(model->usage(), std::nullopt);
        EXPECT_EQ(model->status(), Status(StatusCase::SignedOut{}));
        EXPECT_EQ(storage->stored(), std::nullopt);
        EXPECT_FALSE(domain());
        EXPECT_FALSE(std::filesystem::exists(indexFile));
        EXPECT_EQ(shared.problem(), std::nullopt);
        EXPECT_EQ(shared.email(), std::nullopt);
        EXPECT_EQ(revocations(), c.revocations);
        if (c.stored) {
            EXPECT_FALSE(service.auth().isAccessTokenActive(tokens.accessToken));
        }
        if (c.withRefreshToken) {
            EXPECT_FALSE(service.auth().isRefreshTokenActive(*tokens.refreshToken));
        }
    }
}

// Sign-out keeps the unsent file in a folder inside the registry's preserved folder and selects
// that one folder in the workspace.
TEST_F(AppModelTest, SignOutShowsWhereItKeptChangesNotYetSent) {
    storage->save(issue());
    start();
    std::filesystem::create_directories(domain()->folder().dirtyFolder());
    std::ofstream(domain()->folder().dirtyFolder() / "draft.txt") << "unsent";
    model->signOut();
    settle();
    ASSERT_EQ(workspace->selected.size(), 1u);
    ASSERT_EQ(workspace->selected[0].size(), 1u);
    EXPECT_EQ(workspace->selected[0][0].parent_path(), domains->preservedFolder());
    EXPECT_TRUE(std::filesystem::exists(workspace->selected[0][0] / "draft.txt"));
    EXPECT_TRUE(model->recents().empty());
    EXPECT_TRUE(model->counts().empty());
}

// While the popover is hidden, fastTick does nothing and the quota problem is not shown. Making
// the popover visible refreshes the status and recents but not usage, which is still inside the
// five-minute window. fastTick then picks up the cleared problem.
TEST_F(AppModelTest, ShowingThePopoverRefreshesAndTheFastTickFollowsOnlyWhileItShows) {
    storage->save(issue());
    start();
    writeIndex({file("f1", "a.txt", 1'700'000'000'000)});
    shared.setProblem(Problem::quota);
    model->fastTick();
    settle();
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));  // hidden: the fast tick does nothing

    model->setPopoverVisible(true);
    settle();
    EXPECT_EQ(model->status(), Status(StatusCase::Problem{Problem::quota}));
    EXPECT_EQ(model->recents().size(), 1u);
    EXPECT_EQ(usageRequests(), 1u);  // still within five minutes

    shared.setProblem(std::nullopt);
    model->fastTick();
    settle();
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));
}

// First, the model's own refresh lock must be held while the tokens are cleared; this is checked
// from a second descriptor when storage is cleared. Then another descriptor holds the lock through
// the whole sign-out: with the 0.05 s timeout the model stops waiting and clears the tokens
// anyway.
TEST_F(AppModelTest, SignOutDeletesTheKeychainItemUnderTheRefreshLockOrWithoutItWhenItIsHeld) {
    storage->save(issue());
    lockTimeout = RefreshLock::Seconds(0.05);
    start();
    std::atomic<bool> lockedDuringClear{false};
    storage->onClear([&] { lockedDuringClear = isLockedElsewhere(lockFile); });
    model->signOut();
    settle();
    EXPECT_TRUE(lockedDuringClear);
    EXPECT_EQ(storage->stored(), std::nullopt);

    // A refresh that never ends in the other program does not keep the tokens.
    storage->save(issue());
    int holder = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    model->signOut();
    settle();
    ::close(holder);
    EXPECT_EQ(storage->stored(), std::nullopt);
}

// A no keeps the session, and the question is built from localization keys; a yes then signs out.
TEST_F(AppModelTest, ConfirmSignOutAsksFirst) {
    storage->save(issue());
    start();
    alerts->answer = false;
    model->confirmSignOut();
    settle();
    EXPECT_EQ(model->phase(), Phase::signedIn);
    ASSERT_EQ(alerts->questions.size(), 1u);
    EXPECT_EQ(alerts->questions[0], (Confirmation{"signout.confirm.title", "signout.confirm.message",
                                                  "signout.confirm.button", "common.cancel"}));
    alerts->answer = true;
    model->confirmSignOut();
    settle();
    EXPECT_EQ(model->phase(), Phase::signedOut);
}

TEST_F(AppModelTest, PauseTwiceEndsResumedAndReconnected) {
    storage->save(issue());
    start();
    model->togglePause();
    settle();
    EXPECT_TRUE(shared.paused());
    EXPECT_TRUE(model->paused());
    EXPECT_FALSE(domain()->isConnected());
    EXPECT_EQ(model->status(), Status(StatusCase::Paused{}));
    model->togglePause();
    settle();
    EXPECT_FALSE(shared.paused());
    EXPECT_FALSE(model->paused());
    EXPECT_TRUE(domain()->isConnected());
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));
}

// Putting a directory where the preferences file was makes writing the pause flag fail;
// togglePause then leaves the domain connected and the status up to date.
TEST_F(AppModelTest, PauseChangesNothingWhenTheFlagCannotBeWritten) {
    storage->save(issue());
    start();
    std::filesystem::remove(group.file());
    std::filesystem::create_directories(group.file());  // the suite cannot be replaced
    model->togglePause();
    settle();
    EXPECT_TRUE(domain()->isConnected());
    EXPECT_EQ(model->status(), Status(StatusCase::UpToDate{}));
}

TEST_F(AppModelTest, RecentsCountsAndConflictBannersComeFromTheIndexAndDismissSticks) {
    storage->save(issue());
    // The service cannot say who the user is: the index's owner is taken.
    service.failures().failNext(fake::FailureSwitches::always, 500, {}, "/api/drive/list");
    service.failures().failNext(fake::FailureSwitches::always, 500, {}, "/api/drive/sync");
    start();
    ASSERT_EQ(model->email(), std::nullopt);
    // wallNow in seconds minus an hour, times 1000 for milliseconds: 1'800'000'000 s gives
    // 1'799'996'400'000.
    const std::int64_t hourAgo = static_cast<std::int64_t>(secondsSince1970(wallNow) - 3600) * 1000;
    DriveItem folderItem = file("d1", "Docs", hourAgo, Space::shared);
    folderItem.kind = ItemKind::folder;
    writeIndex(
        {file("f1", "a (conflict, pc, 2026-01-01 10.00).txt", hourAgo), file("f2", "b.txt", hourAgo - 1), folderItem});
    model->refreshRecents();
    settle();
    // Two recents out of three items: the folder is left out of recents but counted in the shared
    // space, giving personal 2 and shared 1.
    ASSERT_EQ(model->recents().size(), 2u);
    EXPECT_EQ(model->counts(), (std::map<Space, std::int64_t>{{Space::personal, 2}, {Space::shared, 1}}));
    EXPECT_EQ(model->email(), "owner@example.com");  // none was known
    ASSERT_EQ(model->banners().size(), 1u);
    EXPECT_EQ(model->banners()[0].id, "c:f1");

    // Dismissing removes the banner, and the same item rewritten a second later shows none, so the
    // dismissal holds across index reads.
    model->dismiss(model->banners()[0]);
    EXPECT_TRUE(model->banners().empty());
    writeIndex({file("f1", "a (conflict, pc, 2026-01-01 10.00).txt", hourAgo + 1000)});
    model->refreshRecents();
    settle();
    EXPECT_TRUE(model->banners().empty());
}

// A read of a big index file takes a while: ticks meanwhile still signal the
// working set and show the status, and leave one more read behind it, not one
// each, which reads the file again only when it changed meanwhile.
TEST_F(AppModelTest, TicksDuringALongIndexReadGoOnAndLeaveOneMoreReadBehindIt) {
    storage->save(issue());
    writeIndex({file("f1", "a.txt", 1'700'000'000'000)});
    test::HeldIndexReader reader;
    indexReader = reader.reader();
    start();
    for (bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile);
        writeIndex({file("f1", "a.txt", 1'700'000'000'000), file("f2", "b.txt", 1'700'000'000'001)});
        // hold() blocks the next read once it has begun, so the model has a read in flight while
        // the ticks arrive.
        reader.hold();
        // Never leaves a read waiting for the model's end.
        std::shared_ptr<void> released(nullptr, [&](void*) { reader.release(); });
        const int before = reader.begun();
        model->refreshRecents();
        ASSERT_TRUE(waitUntil([&] { return reader.begun() == before + 1; }));

        shared.setProblem(Problem::quota);
        const std::int64_t signalsBefore = domain()->signalCount(fp::workingSetContainer);
        // Each of the three ticks during the held read signals the working set and refreshes the
        // status, while backgroundJobs() stays at 1, the held read alone.
        for (int tick = 0; tick < 3; ++tick) model->tick();
        if (changedMeanwhile) writeIndex({file("f3", "c.txt", 1'700'000'000'002)});
        EXPECT_TRUE(waitUntil([&] {
            return domain()->signalCount(fp::workingSetContainer) == signalsBefore + 3 &&
                   model->status() == Status(StatusCase::Problem{Problem::quota}) && model->backgroundJobs() == 1;
        }));

        // letOneThrough() finishes the held read. Without a change since it began, no further read
        // starts. With a change, exactly one more read begins, and f4 is written while that read
        // is still held, so recents list f4 first.
        reader.letOneThrough();
        if (changedMeanwhile) {
            // The one read after it; a change while that one runs waits for the next tick.
            ASSERT_TRUE(waitUntil([&] { return reader.begun() == before + 2; }));
            writeIndex({file("f4", "d.txt", 1'700'000'000'003)});
        }
        reader.release();
        settle();
        EXPECT_EQ(reader.begun(), before + (changedMeanwhile ? 2 : 1));
        ASSERT_FALSE(model->recents().empty());
        EXPECT_EQ(model->recents()[0].id, changedMeanwhile ? "f4" : "f2");
        // Cleared so that the next pass sets the quota problem afresh.
        shared.setProblem(std::nullopt);
    }
}

// start() registers a wake handler. Calling it signals the working set once, syncNow signals again
// and clears the problem, and after pausing, a tick signals nothing.
TEST_F(AppModelTest, WakeAndSyncNowSignalTheWorkingSetUnlessPaused) {
    storage->save(issue());
    start();
    ASSERT_TRUE(wake->handler);
    auto signalled = [this] { return domain()->signalCount(fp::workingSetContainer); };
    const std::int64_t before = signalled();
    wake->handler();
    EXPECT_TRUE(waitUntil([&] { return signalled() == before + 1; }));

    shared.setProblem(Problem::other);
    model->syncNow();
    settle();
    EXPECT_EQ(signalled(), before + 2);
    EXPECT_EQ(shared.problem(), std::nullopt);

    model->togglePause();
    settle();
    model->tick();
    settle();
    EXPECT_EQ(signalled(), before + 2);
}

// A signed-out start mounts nothing; signing in launches one mount at mountPoint and creates that
// folder.
TEST_F(AppModelTest, TheDriveIsMountedOnceRegisteredUnlessAMountRunsOrTheDomainIsPaused) {
    using Paths = std::vector<std::filesystem::path>;
    start();  // signed out
    EXPECT_TRUE(mounts->launched().empty());
    signInAs("user@example.com", issue());
    EXPECT_EQ(mounts->launched(), Paths{mountPoint});
    EXPECT_TRUE(std::filesystem::is_directory(mountPoint));
    EXPECT_EQ(model->mountProblem(), std::nullopt);

    // Started again while the mount serves: it is left alone.
    start();
    EXPECT_EQ(mounts->launched(), Paths{mountPoint});

    // The mount ended while paused: none is started until the domain is resumed.
    mounts->setRunning(false);
    ASSERT_TRUE(shared.setPaused(true));
    start();
    EXPECT_EQ(mounts->launched(), Paths{mountPoint});
    model->togglePause();
    settle();
    EXPECT_EQ(mounts->launched(), (Paths{mountPoint, mountPoint}));
}

// A mount folder holding a file of the user's blocks the mount as folderInUse, and the file stays.
// Once the folder is empty, a launcher that refuses gives couldNotStart, and sign-out clears the
// problem.
TEST_F(AppModelTest, AFolderInTheWayOrAProgramThatWillNotStartIsReportedUntilSignOut) {
    storage->save(issue());
    std::filesystem::create_directories(mountPoint);
    std::ofstream(mountPoint / "notes.txt") << "mine";
    start();
    EXPECT_TRUE(mounts->launched().empty());
    EXPECT_EQ(model->mountProblem(), MountProblem::folderInUse);
    EXPECT_TRUE(std::filesystem::exists(mountPoint / "notes.txt"));

    std::filesystem::remove(mountPoint / "notes.txt");
    mounts->refuse(true);
    start();
    EXPECT_EQ(model->mountProblem(), MountProblem::couldNotStart);

    model->signOut();
    settle();
    EXPECT_EQ(model->mountProblem(), std::nullopt);
}

class AppModelFinderTest : public AppModelTest {
protected:
    std::filesystem::path mount = folder / "mount";

    // The model resolves item ids and space keys against the domain's mount point and path map.
    void mountWith(const fp::PathMap& map) {
        domain()->setMountPoint(mount);
        domain()->writePathMap(map);
    }
};

// The mount root is opened first. When the workspace refuses it, the space folders named in the
// path map are selected, personal then shared. With an empty map, the root is selected.
TEST_F(AppModelFinderTest, OpenInFinderOpensTheRootElseSelectsTheSpacesElseTheRoot) {
    storage->save(issue());
    start();
    mountWith({{"space.personal", "Мой диск"}, {"space.shared", "Общий диск компании"}});
    model->openInFinder();
    settle();
    EXPECT_EQ(workspace->opened, std::vector<std::filesystem::path>{mount});
    EXPECT_TRUE(workspace->selected.empty());

    workspace->refused.insert(mount);
    model->openInFinder();
    settle();
    ASSERT_EQ(workspace->selected.size(), 1u);
    EXPECT_EQ(workspace->selected[0],
              (std::vector<std::filesystem::path>{mount / "Мой диск", mount / "Общий диск компании"}));

    mountWith({});
    model->openInFinder();
    settle();
    ASSERT_EQ(workspace->selected.size(), 2u);
    EXPECT_EQ(workspace->selected[1], std::vector<std::filesystem::path>{mount});
}

// The workspace refuses the script, so it is revealed instead, and the text opens. The id
// "../../etc/passwd" is no key of the path map and neither opens nor reveals anything.
// reveal("f2") selects the text.
TEST_F(AppModelFinderTest, OpenShowsAFileTheDesktopWillNotOpen) {
    storage->save(issue());
    start();
    mountWith({{"f1", "Мой диск/run.sh"}, {"f2", "Мой диск/a.txt"}});
    workspace->refused.insert(mount / "Мой диск/run.sh");
    RecentEntry script;
    script.id = "f1";
    RecentEntry text;
    text.id = "f2";
    RecentEntry unknown;
    unknown.id = "../../etc/passwd";
    model->open(script);
    model->open(text);
    model->open(unknown);
    model->reveal(unknown);
    model->reveal("f2");
    settle();
    EXPECT_EQ(workspace->opened, std::vector<std::filesystem::path>{mount / "Мой диск/a.txt"});
    EXPECT_EQ(workspace->selected, (std::vector<std::vector<std::filesystem::path>>{{mount / "Мой диск/run.sh"},
                                                                                    {mount / "Мой диск/a.txt"}}));
}

// Under the mount, reading a file that is not cached downloads all of it:
// only a worker may look into one, the GUI thread only hands it over.
TEST_F(AppModelFinderTest, OnlyAWorkerLooksIntoAFileUnderTheDrive) {
    storage->save(issue());
    start();
    mountWith({{"space.personal", "Мой диск"}, {"f1", "Мой диск/film.mkv"}});
    RecentEntry film;
    film.id = "f1";
    model->open(film);
    model->openInFinder();
    settle();
    // Both paths were inspected on a worker and none on the GUI thread, while both opens happened
    // on the GUI thread.
    EXPECT_EQ(workspace->inspected(), (std::vector<std::filesystem::path>{mount / "Мой диск/film.mkv", mount}));
    EXPECT_TRUE(workspace->inspectedOnGUIThread().empty());
    EXPECT_EQ(workspace->opened, (std::vector<std::filesystem::path>{mount / "Мой диск/film.mkv", mount}));
    EXPECT_TRUE(workspace->openedOffGUIThread.empty());
}

TEST_F(AppModelFinderTest, NothingOpensWhileTheDriveIsNotMounted) {
    storage->save(issue());
    start();
    RecentEntry text;
    text.id = "f2";
    // Never mounted (the domain answers -1005), and a mount that was killed
    // before it could clear its mount point from the domain's state.
    for (bool killed : {false, true}) {
        // Marking the launcher as not running is what leaves the written mount point stale.
        if (killed) {
            mountWith({{"f2", "Мой диск/a.txt"}});
            mounts->setRunning(false);
        }
        model->openInFinder();
        model->open(text);
        model->reveal(text);
        settle();
        EXPECT_TRUE(workspace->opened.empty()) << killed;
        EXPECT_TRUE(workspace->selected.empty()) << killed;
    }
}

// With the login item refusing, the shown value stays true, one beep marks the failure, and no
// change was made on the GUI thread.
TEST_F(AppModelTest, LaunchAtLoginShowsWhatTheDesktopReallyDid) {
    start();
    model->setLaunchesAtLogin(true);
    settle();
    EXPECT_TRUE(model->launchesAtLogin());
    EXPECT_EQ(alerts->beeps, 0);
    loginItem->refuses = true;
    model->setLaunchesAtLogin(false);
    settle();
    EXPECT_TRUE(model->launchesAtLogin());
    EXPECT_EQ(alerts->beeps, 1);
    EXPECT_EQ(loginItem->changedOnGUIThread, 0) << "the entry is written (and synced) on a worker";
}

// The first sync is remembered in the application's preferences, which
// another program may hold locked: the GUI thread never waits for that.
TEST_F(AppModelTest, TheFirstSyncIsRememberedOffTheGUIThread) {
    const Preferences standard = *Preferences::suite(folder / "prefs", "com.orvel.drive");
    // This notifier posts its preferences write to the model's workers, so the first-sync flag is
    // written off the GUI thread.
    notifier =
        std::make_shared<Notifier>(standard, LocalizationTable{}, std::make_shared<test::FakeNotificationCenter>(),
                                   systemNow, [this](std::function<void()> job) { workers->post(std::move(job)); });
    storage->save(issue());
    start();
    {
        // Holds the lock next to the preferences file for this block. The status must reach
        // UpToDate with a last sync while the lock is held and the flag is not yet written; the
        // destructor releases the lock, so the worker's write can finish afterwards.
        test::LockHeldElsewhere held(std::filesystem::path(standard.file()).replace_extension(".lock"));
        shared.setLastSyncAt(systemNow());
        model->refreshStatus();
        ASSERT_TRUE(waitUntil([this] {
            return std::holds_alternative<StatusCase::UpToDate>(model->status()) &&
                   std::get<StatusCase::UpToDate>(model->status()).lastSyncAt;
        }));
        EXPECT_FALSE(held.outwaited()) << "the GUI thread waited for the preferences' lock";
        EXPECT_FALSE(standard.contains(Notifier::firstSyncDoneKey));
    }
    settle();
    EXPECT_EQ(standard.boolean(Notifier::firstSyncDoneKey), true);
}

TEST_F(AppModelTest, SettingsLinksOpenOurSyncTabAndTheDesktopsNotifications) {
    start();
    int shown = 0;
    // openExtensionSettings reaches the model's own sync settings through this callback, while
    // notification settings go to the workspace.
    model->showSyncSettings = [&] { ++shown; };
    model->openExtensionSettings();
    model->openNotificationSettings();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(workspace->notificationSettingsOpened, 1);
}

TEST_F(AppModelTest, TheWebPageIsTheDrivePageOfTheService) {
    start();
    model->reopenSignInPage();  // no sign-in runs: nothing to open
    model->openWeb();
    ASSERT_EQ(workspace->openedURLs.size(), 1u);
    // openWeb opens the service's base URL with "/drive" appended; reopenSignInPage, with no
    // sign-in running, opened nothing before it.
    EXPECT_EQ(workspace->openedURLs.front(), appendingPath(URL::parse(service.baseURL()).value(), "/drive"));
}

}  // namespace
}  // namespace orvel::app
