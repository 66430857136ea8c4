/*
 * Holds the application's state on the GUI thread and keeps it current through jobs run with
 * runLocal, runIndexRead and runNetwork. Each job's result comes back to a completion that updates
 * fields through assign, which emits changed. A generation counter, raised on sign-in and
 * sign-out, lets a completion drop a result started for a session that is no longer current. Two
 * timers poll: the slow one runs tick, and the fast one refreshes status while the popover is open
 * or a transfer is shown. start loads the stored account, then starts the timers and the wake
 * watcher.
 */
#include "Orvel_Drive/model/app_model.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <utility>

#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "core/errors/drive_error.h"
#include "core/naming/item_ref.h"
#include "platform/fileprovider/item.h"

namespace orvel::app {
namespace {

// Minimum gap between two unforced usage fetches, so ticks fetch usage at most once every five
// minutes.
constexpr std::chrono::seconds usageInterval{300};

// The words conflict copies are marked with in every language the extension
// may have written them in, then the current one.
[[nodiscard]] std::vector<std::string> conflictLabelsOf(const LocalizationTable& texts) {
    // The current language's label comes last and may repeat one of the fixed words; the list is
    // built once, in the constructor.
    return {"конфликт", "münaqişə", "conflict", texts.text("conflict.label")};
}

}  // namespace

// Result of a sign-in job: result is set only on success; otherwise cancelled or error tells why.
// kept holds what keepSignIn returned once the tokens were saved.
struct AppModel::SignInOutcome {
    std::optional<SignInFlow::Result> result;
    KeptSignIn kept;
    bool cancelled = false;
    std::string error;
};

// Result of a usage job: an empty usage means the fetch failed; notSignedIn is set only for a
// drive error of that kind.
struct AppModel::UsageOutcome {
    std::optional<Usage> usage;
    std::optional<std::string> email;
    bool notSignedIn = false;
};

// The tokens are read before the account is removed so they can still be revoked, and the
// preserved path is shown in the file manager afterwards.
struct AppModel::SignOutOutcome {
    std::optional<Tokens> tokens;
    std::optional<std::filesystem::path> preserved;
};

// Without a workers pool in the dependencies, the model makes its own. indexCache_ is built from
// labels_, so labels_ must be declared before it in the class for the cache to get a filled list.
AppModel::AppModel(AppModelDependencies dependencies, QObject* parent)
    : AppModelInterface(parent), deps_(std::move(dependencies)),
      workers_(deps_.workers ? deps_.workers : std::make_shared<Workers>()),
      worker_(std::make_shared<ModelWorker>(deps_, deps_.texts.text("pause.reason"))),
      labels_(conflictLabelsOf(deps_.texts)), indexCache_(deps_.indexFile, labels_, deps_.indexReader) {
    // The timers only get their intervals here; start starts them, so nothing polls before the
    // stored account is known.
    slowTimer_.setInterval(deps_.slowInterval);
    fastTimer_.setInterval(deps_.fastInterval);
    slowTimer_.callOnTimeout(this, &AppModel::tick);
    fastTimer_.callOnTimeout(this, &AppModel::fastTick);
}

AppModel::~AppModel() {
    // A running sign-in is cancelled first because the wait below also waits for its job.
    if (signInAttempt_) signInAttempt_->cancel();
    // The jobs reach this model's caches; results still queued are dropped.
    workers_->waitForDone();
}

// Q_ASSERT_X does nothing in release builds, so off-thread use is caught only in debug builds.
void AppModel::assertOnGUIThread() const {
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppModel", "used off the GUI thread");
}

// Emits changed on every assignment, whether the value differs or not, so a method assigning
// several fields emits several signals.
template <typename Value>
void AppModel::assign(Value& field, Value value) {
    field = std::move(value);
    emit changed();
}

// MARK: - State, status and timers

void AppModel::setPopoverVisible(bool visible) {
    assertOnGUIThread();
    assign(popoverVisible_, visible);
    // Hiding only records the flag; showing refreshes status, recents and usage at once instead of
    // waiting for the next tick.
    if (!popoverVisible_) return;
    refreshStatus();
    refreshRecents();
    refreshUsage(false);
}

std::vector<std::string> AppModel::conflictLabels() const { return labels_; }

void AppModel::start(std::function<void()> accountKnown) {
    assertOnGUIThread();
    struct Stored {
        bool signedIn = false;
        std::optional<std::string> email;
        bool launchesAtLogin = false;
    };
    runLocal(
        [worker = worker_, loginItem = deps_.loginItem] {
            // The tokens, email and login item are read in one local job; a missing login item
            // reads as not launching at login.
            return Stored{worker->hasStoredTokens(), worker->shared().email(), loginItem && loginItem->isEnabled()};
        },
        [this, accountKnown = std::move(accountKnown)](Stored stored) {
            assign(phase_, stored.signedIn ? Phase::signedIn : Phase::signedOut);
            assign(email_, std::move(stored.email));
            assign(launchesAtLogin_, stored.launchesAtLogin);
            if (phase_ == Phase::signedIn) {
                runLocal([worker = worker_] { return worker->registerDomain(); },
                         [this, generation = generation_](std::optional<MountProblem> problem) {
                             // A sign-out or new sign-in while the domain was registering raises
                             // generation_, and the stale mount problem is then not shown.
                             if (generation == generation_) assign(mountProblem_, problem);
                         });
            }
            slowTimer_.start();
            fastTimer_.start();
            if (deps_.wakeWatcher) {
                // The QPointer makes a wake after the model is gone do nothing. The queued call
                // runs tick later on the model's thread, not inside the handler.
                deps_.wakeWatcher->onWake([model = QPointer<AppModel>(this)] {
                    if (model) QMetaObject::invokeMethod(model, &AppModel::tick, Qt::QueuedConnection);
                });
            }
            refreshStatus();
            refreshRecents();
            refreshUsage(false);
            // Called only after the stored state is applied and the first refreshes are started.
            if (accountKnown) accountKnown();
        });
}

void AppModel::tick() {
    assertOnGUIThread();
    // Signed out or signing in: only the status, which depends on the phase, is refreshed.
    if (phase_ != Phase::signedIn) {
        refreshStatus();
        return;
    }
    runLocal(
        [worker = worker_] {
            const bool paused = worker->shared().paused();
            // While paused the working set is not signalled, and the completion skips recents and
            // usage.
            if (!paused) worker->signalWorkingSet();
            return paused;
        },
        [this](bool paused) {
            refreshStatus();
            // The phase is checked again because it may have changed while the job ran.
            if (paused || phase_ != Phase::signedIn) return;
            refreshRecents();
            refreshUsage(false);
        });
}

void AppModel::fastTick() {
    assertOnGUIThread();
    // Polls often only while something is on screen or a transfer is moving; otherwise the slow
    // tick is enough.
    if (popoverVisible_ || std::holds_alternative<StatusCase::Transferring>(status_)) refreshStatus();
}

void AppModel::refreshStatus() {
    runLocal([worker = worker_] { return worker->readSharedSnapshot(); },
             [this](const SharedSnapshot& snapshot) { applyShared(snapshot); });
}

void AppModel::applyShared(const SharedSnapshot& snapshot) {
    // Set without assign because the assigns below emit changed anyway.
    problem_ = snapshot.problem;
    assign(paused_, snapshot.paused);
    assign(lastSyncAt_, snapshot.lastSyncAt);
    // The old status is copied before the new one is assigned, so the observer hears of both, and
    // only when they differ.
    Status old = status_;
    assign(status_, computeStatus(phase_, snapshot));
    assign(banners_, computeBanners(phase_, problem_, recents_, dismissed_, deps_.wallClock()));
    if (old != status_ && deps_.observer) deps_.observer->statusChanged(old, status_);
}

// Stores the email in shared state on the worker; there is nothing to do on completion.
void AppModel::rememberEmail(const std::string& email) {
    runLocal(
        [worker = worker_, email] {
            worker->shared().setEmail(email);
            return true;
        },
        [](bool) {});
}

void AppModel::refreshRecents() {
    assertOnGUIThread();
    if (phase_ != Phase::signedIn) {
        assign(recents_, {});
        assign(counts_, {});
        return;
    }
    // At most one index read runs at a time. Refreshes asked for meanwhile only set
    // indexReadWanted_, and however many there were, one rerun follows when the read ends.
    if (indexReadRunning_) {
        indexReadWanted_ = true;
        return;
    }
    indexReadRunning_ = true;
    struct Loaded {
        std::shared_ptr<const IndexSummary> summary;
        std::optional<Problem> problem;
    };
    runIndexRead(
        [this, worker = worker_]() -> std::optional<Loaded> {
            // The job reaches indexCache_ through this, off the GUI thread, which is why the
            // destructor waits for every job.
            try {
                return Loaded{indexCache_.load(), worker->shared().problem()};
            } catch (...) {
                // Whatever ended it, the read is over: the next refresh tries again.
                return std::nullopt;
            }
        },
        [this, generation = generation_](const std::optional<Loaded>& loaded) {
            // Cleared first so the rerun below can start a new read.
            indexReadRunning_ = false;
            // A result from before a sign-out or account switch, or one arriving while signed out,
            // is dropped, but a queued rerun still happens.
            if (loaded && generation == generation_ && phase_ == Phase::signedIn) {
                showIndexSummary(*loaded->summary, loaded->problem);
            }
            if (std::exchange(indexReadWanted_, false)) refreshRecents();
        });
}

void AppModel::showIndexSummary(const IndexSummary& summary, std::optional<Problem> problem) {
    // The observer compares the old recents with the new ones before they are replaced.
    if (deps_.observer) deps_.observer->conflictsAppeared(recents_, summary.recents);
    assign(recents_, summary.recents);
    assign(counts_, summary.counts);
    // The index's email only fills a gap: a known email is never replaced here, and one taken from
    // the index is stored.
    if (!email_ && summary.accountEmail) {
        assign(email_, summary.accountEmail);
        rememberEmail(*email_);
    }
    problem_ = problem;
    assign(banners_, computeBanners(phase_, problem_, recents_, dismissed_, deps_.wallClock()));
}

void AppModel::refreshUsage(bool force) {
    assertOnGUIThread();
    if (phase_ != Phase::signedIn) {
        assign(usage_, {});
        return;
    }
    const std::chrono::steady_clock::time_point now = deps_.steadyClock();
    // With the 300 s interval: after a fetch at 100 s, an unforced call at 250 s returns here, and
    // one at 400 s fetches.
    if (!force && lastUsageAt_ && now - *lastUsageAt_ < usageInterval) return;
    // Set before the fetch, so a failed fetch also waits its turn.
    lastUsageAt_ = now;
    runNetwork(
        [worker = worker_, needEmail = !email_] {
            UsageOutcome outcome;
            try {
                std::shared_ptr<DriveAPI> drive = worker->api();
                outcome.usage = drive->usage();
                if (needEmail) {
                    try {
                        outcome.email = drive->whoAmI();
                    } catch (const std::exception&) {
                    }
                }
            } catch (const DriveError& error) {
                // Only notSignedIn is acted on; other failures leave usage empty, so the usage
                // already shown stays.
                outcome.notSignedIn = error.kind() == DriveError::Kind::notSignedIn;
            } catch (const std::exception&) {
                // Any other failure keeps the usage shown.
            }
            return outcome;
        },
        [this, generation = generation_](const UsageOutcome& outcome) {
            if (generation != generation_ || phase_ != Phase::signedIn) return;
            if (outcome.usage) {
                assign(usage_, outcome.usage);
                if (!email_ && outcome.email) {
                    assign(email_, outcome.email);
                    rememberEmail(*email_);
                }
            }
            // The problem is recorded in shared state on the worker, then the status is reread so
            // status and banners pick it up.
            if (outcome.notSignedIn) {
                runLocal(
                    [worker = worker_] {
                        worker->shared().setProblem(Problem::notSignedIn);
                        return true;
                    },
                    [this](bool) { refreshStatus(); });
            }
        });
}

void AppModel::dismiss(const Banner& banner) {
    assertOnGUIThread();
    // The id is remembered so later computeBanners calls receive it; the shown list is filtered at
    // once.
    dismissed_.insert(banner.id);
    std::vector<Banner> kept;
    for (const Banner& shown : banners_) {
        if (shown.id != banner.id) kept.push_back(shown);
    }
    assign(banners_, std::move(kept));
}

// MARK: - Account

void AppModel::signIn() {
    assertOnGUIThread();
    // A second call while a sign-in runs is ignored.
    if (phase_ == Phase::signingIn) return;
    assign(phase_, Phase::signingIn);
    assign(signInError_, {});
    std::shared_ptr<SignInAttempt> attempt = deps_.makeSignIn();
    // Kept so cancelSignIn and reopenSignInPage can reach the running attempt; the job holds its
    // own reference.
    signInAttempt_ = attempt;
    runNetwork(
        [attempt, worker = worker_, workers = workers_, texts = deps_.texts, previousEmail = email_] {
            auto outcome = std::make_shared<SignInOutcome>();
            try {
                // Saved before the browser says the drive is connected, in
                // turn with the other keychain and domain jobs.
                outcome->result = attempt->run([&](const SignInFlow::Result& result) {
                    outcome->kept = workers->callLocal(
                        [&] { return worker->keepSignIn(result.tokens, result.email, previousEmail); });
                });
            } catch (const SignInError& error) {
                outcome->cancelled = error.kind() == SignInError::Kind::cancelled;
                if (!outcome->cancelled) outcome->error = error.description(texts);
            } catch (const std::exception& error) {
                outcome->error = error.what();
            } catch (...) {
                // The sign-in must end whatever ended it.
                outcome->error = texts.text("signin.unexpectedFailure");
            }
            return outcome;
        },
        [this, attempt](const std::shared_ptr<SignInOutcome>& outcome) { finishSignIn(attempt, outcome); });
}

void AppModel::finishSignIn(std::shared_ptr<SignInAttempt> attempt, std::shared_ptr<SignInOutcome> outcome) {
    // Failed or cancelled: the phase is set from whether tokens are stored, not restored from the
    // phase held before signingIn.
    if (!outcome->result) {
        runLocal([worker = worker_] { return worker->hasStoredTokens(); },
                 [this, attempt, outcome](bool stored) {
                     // A failed new sign-in keeps the session that was there before.
                     assign(phase_, stored ? Phase::signedIn : Phase::signedOut);
                     // A cancelled sign-in shows no error; any other failure shows its text.
                     if (!outcome->cancelled) assign(signInError_, std::optional<std::string>(outcome->error));
                     // Only the attempt that finished is cleared, so a newer one stays reachable.
                     if (signInAttempt_ == attempt) signInAttempt_.reset();
                     refreshStatus();
                 });
        return;
    }
    const SignInFlow::Result result = *outcome->result;
    runLocal(
        [worker = worker_, email = result.email] {
            // On the worker, in order: shared state is reset, the email stored, the domain
            // registered and the signed-in signal sent.
            worker->shared().reset();
            worker->shared().setEmail(email ? std::optional<std::string_view>(*email) : std::nullopt);
            std::optional<MountProblem> mountProblem = worker->registerDomain();
            worker->signalSignedIn();
            return mountProblem;
        },
        [this, attempt, result, kept = outcome->kept](std::optional<MountProblem> mountProblem) {
            // Raised first so results of jobs started for the previous session are dropped.
            ++generation_;
            if (kept.preserved) selectPaths({*kept.preserved});
            // A different account clears the old one's usage, recents and counts at once; the same
            // account keeps them until they are refreshed.
            if (kept.switchedAccount) {
                assign(usage_, {});
                assign(recents_, {});
                assign(counts_, {});
            }
            assign(email_, result.email);
            assign(mountProblem_, mountProblem);
            assign(phase_, Phase::signedIn);
            // The desktop asks no permission for notifications: nothing to request.
            lastUsageAt_.reset();
            tick();
            if (signInAttempt_ == attempt) signInAttempt_.reset();
            refreshStatus();
            // The old tokens are revoked only when they differ from the new ones, and only after
            // the new session is in place.
            if (kept.previousTokens && kept.previousTokens->accessToken != result.tokens.accessToken) {
                revoke(*kept.previousTokens);
            }
        });
}

void AppModel::cancelSignIn() {
    assertOnGUIThread();
    if (signInAttempt_) signInAttempt_->cancel();
}

void AppModel::confirmSignOut() {
    assertOnGUIThread();
    const Confirmation question{
        .title = deps_.texts.text("signout.confirm.title"),
        .message = deps_.texts.text("signout.confirm.message"),
        .confirmButton = deps_.texts.text("signout.confirm.button"),
        .cancelButton = deps_.texts.text("common.cancel"),
    };
    // Signs out only on the confirming button; Escape, cancel and the close button all answer no.
    if (deps_.alerts->confirm(question)) signOut();
}

void AppModel::signOut() {
    assertOnGUIThread();
    // Raised before the local steps, so completions already under way are dropped, and again after
    // them.
    ++generation_;
    runLocal(
        [worker = worker_] {
            SignOutOutcome outcome;
            outcome.tokens = worker->storedTokens();
            outcome.preserved = worker->removeAccountLocally();
            return outcome;
        },
        [this](const SignOutOutcome& outcome) {
            // Also drops what was started while the local steps ran.
            ++generation_;
            if (outcome.preserved) selectPaths({*outcome.preserved});
            assign(email_, {});
            assign(usage_, {});
            assign(mountProblem_, {});
            assign(phase_, Phase::signedOut);
            refreshStatus();
            refreshRecents();
            refreshUsage(false);
            // Revocation runs last, as a network job whose result is ignored, so its failure
            // leaves the local sign-out complete.
            if (outcome.tokens) revoke(*outcome.tokens);
        });
}

void AppModel::revoke(const Tokens& tokens) {
    runNetwork(
        [worker = worker_, tokens] {
            worker->revoke(tokens);
            return true;
        },
        [](bool) {});
}

// MARK: - Pause and sync

void AppModel::togglePause() {
    assertOnGUIThread();
    struct Toggled {
        bool wasPaused = false;
        bool written = false;
        std::optional<MountProblem> mountProblem;
    };
    runLocal(
        [worker = worker_] {
            Toggled toggled;
            toggled.wasPaused = worker->shared().paused();
            // Without the flag written the extension would not follow: change nothing.
            toggled.written = worker->shared().setPaused(!toggled.wasPaused);
            // Nothing was written: the domain is neither resumed nor disconnected, and the
            // completion does nothing.
            if (!toggled.written) return toggled;
            // Resuming reconnects the domain and reports its mount problem; pausing disconnects
            // it.
            if (toggled.wasPaused) {
                toggled.mountProblem = worker->resumeDomain();
            } else {
                worker->disconnectDomain();
            }
            return toggled;
        },
        [this, generation = generation_](const Toggled& toggled) {
            if (!toggled.written) return;
            if (toggled.wasPaused && generation == generation_) assign(mountProblem_, toggled.mountProblem);
            // After a resume, tick signals the working set and refreshes recents and usage at
            // once.
            if (toggled.wasPaused) tick();
            refreshStatus();
        });
}

void AppModel::syncNow() {
    assertOnGUIThread();
    runLocal(
        [worker = worker_] {
            // Clears any recorded problem, then tick checks again as a regular poll would.
            worker->shared().setProblem(std::nullopt);
            return true;
        },
        [this](bool) { tick(); });
}

// MARK: - Files and the desktop

void AppModel::selectPaths(const std::vector<std::filesystem::path>& paths) {
    // Without a workspace nothing is shown.
    if (deps_.workspace) deps_.workspace->select(paths);
}

void AppModel::userVisibleURL(const std::string& identifier,
                              std::function<void(std::optional<std::filesystem::path>)> done) {
    // done gets the item's path, or none when the identifier has no visible path.
    runLocal([worker = worker_, identifier] { return worker->userVisibleURL(identifier); },
             [done = std::move(done)](std::optional<std::filesystem::path> path) { done(std::move(path)); });
}

void AppModel::openItem(const std::string& identifier, std::function<void(const std::filesystem::path&)> notOpened) {
    struct Found {
        std::optional<std::filesystem::path> path;
        std::optional<OpenableFile> openable;
    };
    // Looking into a file under the mount may download all of it: done here,
    // on the worker; the GUI thread only hands over what was found fit.
    runLocal(
        [worker = worker_, workspace = deps_.workspace, identifier] {
            Found found{worker->userVisibleURL(identifier), std::nullopt};
            if (found.path) found.openable = workspace->inspect(*found.path);
            return found;
        },
        [this, notOpened = std::move(notOpened)](const Found& found) {
            // An item with no path is dropped silently; notOpened runs only when inspection
            // refused it or the desktop did not take it.
            if (!found.path) return;
            if (!found.openable || !deps_.workspace->open(*found.openable)) notOpened(*found.path);
        });
}

void AppModel::reopenSignInPage() {
    assertOnGUIThread();
    if (!signInAttempt_ || !deps_.workspace) return;
    // The page is reopened only while an attempt runs and gives its URL; whether a browser took it
    // is ignored.
    if (std::optional<URL> page = signInAttempt_->authorizeURL()) static_cast<void>(deps_.workspace->openURL(*page));
}

void AppModel::openWeb() {
    assertOnGUIThread();
    if (!deps_.workspace) return;
    // The web page is baseURL with "/drive" appended; a result that does not parse opens nothing.
    if (std::optional<URL> page = URL::parse(appendingPath(deps_.baseURL, "/drive"))) {
        static_cast<void>(deps_.workspace->openURL(*page));
    }
}

void AppModel::openInFinder() {
    // Opens the root container; when it cannot be opened, the spaces that have a path are selected
    // instead, or the root itself when none has one.
    openItem(std::string(fp::rootContainer), [this](const std::filesystem::path& root) {
        runLocal(
            [worker = worker_, root] {
                std::vector<std::filesystem::path> paths;
                for (Space space : allSpaces) {
                    if (auto path = worker->userVisibleURL(ItemRef::space(space).identifier())) paths.push_back(*path);
                }
                if (paths.empty()) paths.push_back(root);
                return paths;
            },
            [this](const std::vector<std::filesystem::path>& paths) { selectPaths(paths); });
    });
}

void AppModel::open(const RecentEntry& entry) {
    // Item ids are only ever looked up, never joined into a path; a file the
    // desktop will not open (one that could run code) is shown instead.
    openItem(entry.id, [this](const std::filesystem::path& path) { selectPaths({path}); });
}

void AppModel::reveal(const RecentEntry& entry) { reveal(entry.id); }

void AppModel::reveal(const std::string& identifier) {
    userVisibleURL(identifier, [this](std::optional<std::filesystem::path> path) {
        if (path) selectPaths({*path});
    });
}

void AppModel::setLaunchesAtLogin(bool enabled) {
    struct Changed {
        bool refused = false;
        bool enabled = false;
    };
    // The autostart entry is written atomically (and synced) on the worker.
    runLocal(
        [loginItem = deps_.loginItem, enabled] {
            Changed changed;
            try {
                loginItem->setEnabled(enabled);
            } catch (const std::exception&) {
                changed.refused = true;
            }
            // What the desktop really does, whatever was asked.
            changed.enabled = loginItem->isEnabled();
            return changed;
        },
        [this](Changed changed) {
            // A refused change beeps, and the switch still shows what isEnabled reports.
            if (changed.refused) deps_.alerts->beep();
            assign(launchesAtLogin_, changed.enabled);
        });
}

void AppModel::openExtensionSettings() {
    assertOnGUIThread();
    // Does nothing unless showSyncSettings was set.
    if (showSyncSettings) showSyncSettings();
}

void AppModel::openNotificationSettings() {
    assertOnGUIThread();
    // The result is ignored: when no settings program is known, nothing happens.
    static_cast<void>(deps_.workspace->openNotificationSettings());
}

}  // namespace orvel::app
