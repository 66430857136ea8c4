/*
 * Runs the model's blocking steps on a worker thread: loading, saving and deleting the keychain
 * tokens, adding, connecting, disconnecting, signalling and removing the drive's domain, starting
 * its mount, reading the shared status with the current transfer, and revoking tokens over the
 * network. Almost every failure turns into none, false or a silent skip; only keepSignIn throws,
 * to report a token that was not saved. The one piece of mutable state is the lazily built API
 * client, guarded by its mutex. Removing an account deletes the keychain item first, then the
 * domain, the index file and the shared status.
 */
#include "Orvel_Drive/model/model_worker.h"

#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "common/files/remove_quietly.h"
#include "core/auth/file_refresh_lock.h"
#include "core/auth/oauth_client.h"
#include "core/auth/token_manager.h"
#include "platform/fileprovider/item.h"
#include "shared/config/configuration.h"

namespace orvel::app {
namespace {

constexpr std::string_view domainDisplayName = "Orvel Drive";

[[nodiscard]] fp::Domain driveDomain() {
    return fp::Domain{std::string(domainIdentifier), std::string(domainDisplayName)};
}

// Reads the domain's overall progress for one kind of operation; a missing progress object or any
// thrown error gives none, so one unreadable reading never fails the status snapshot.
[[nodiscard]] std::optional<ProgressReading> readingOf(const fp::DomainManager& manager, fp::FileOperationKind kind) {
    try {
        std::shared_ptr<fp::Progress> progress = manager.globalProgress(kind);
        if (!progress) return std::nullopt;
        return ProgressReading{
            .fileTotal = progress->fileTotalCount(),
            .fileCompleted = progress->fileCompletedCount(),
            .totalUnits = progress->totalUnitCount(),
            .completedUnits = progress->completedUnitCount(),
            .finished = progress->isFinished(),
            .fraction = progress->fractionCompleted(),
        };
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

ModelWorker::ModelWorker(WorkerDependencies dependencies, std::string pauseReason)
    : deps_(std::move(dependencies)), pauseReason_(std::move(pauseReason)) {}

bool ModelWorker::hasStoredTokens() const { return storedTokens().has_value(); }

// Any storage error counts as no tokens, so hasStoredTokens treats an unreadable keychain as
// signed out.
std::optional<Tokens> ModelWorker::storedTokens() const {
    try {
        return deps_.storage->load();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<fp::DomainManager> ModelWorker::manager() const {
    try {
        return deps_.domains->manager(driveDomain());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// When adding the domain throws, nothing is mounted and no problem is reported. While the shared
// flag says paused, the domain is disconnected instead of mounted.
std::optional<MountProblem> ModelWorker::registerDomain() const {
    try {
        deps_.domains->add(driveDomain());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (deps_.shared.paused()) {
        disconnectDomain();
        return std::nullopt;
    }
    // Added again, the domain keeps a disconnection of before: a sign-in
    // made while paused clears the pause, and the domain must follow.
    onDomain([](const fp::DomainManager& domain) {
        if (!domain.isConnected()) domain.reconnect();
    });
    return startMount();
}

// The result says whether a domain manager could be had, not whether `step` worked: an exception
// from `step` is swallowed and still gives true, so resumeDomain skips the mount only when no
// manager exists.
bool ModelWorker::onDomain(const std::function<void(const fp::DomainManager&)>& step) const {
    std::optional<fp::DomainManager> domain = manager();
    if (!domain) return false;
    try {
        step(*domain);
    } catch (const std::exception&) {
    }
    return true;
}

void ModelWorker::disconnectDomain() const {
    onDomain(
        [this](const fp::DomainManager& domain) { domain.disconnect(pauseReason_, fp::DisconnectOption::temporary); });
}

std::optional<MountProblem> ModelWorker::resumeDomain() const {
    if (!onDomain([](const fp::DomainManager& domain) { domain.reconnect(); })) return std::nullopt;
    return startMount();
}

void ModelWorker::signalWorkingSet() const {
    onDomain([](const fp::DomainManager& domain) { domain.signalEnumerator(fp::workingSetContainer); });
}

void ModelWorker::signalSignedIn() const {
    onDomain([](const fp::DomainManager& domain) {
        domain.signalErrorResolved(fp::Error::fileProvider(fp::FileProviderCode::notAuthenticated));
    });
}

// None also when a mount launcher exists but its mount is not running.
std::optional<std::filesystem::path> ModelWorker::userVisibleURL(const std::string& identifier) const {
    std::optional<fp::DomainManager> domain = manager();
    if (!domain || !mountMayRun()) return std::nullopt;
    try {
        return domain->userVisibleURL(identifier);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Without a mount launcher there is nothing to start and no problem to report.
std::optional<MountProblem> ModelWorker::startMount() const {
    if (!deps_.mountLauncher) return std::nullopt;
    return ensureMounted(*deps_.mountLauncher, deps_.mountPoint);
}

bool ModelWorker::mountMayRun() const { return !deps_.mountLauncher || deps_.mountLauncher->mountRuns(); }

// The shared flags are always read; a transfer is added only when a domain manager exists, built
// by currentTransfer from the upload and download readings.
SharedSnapshot ModelWorker::readSharedSnapshot() const {
    SharedSnapshot snapshot{
        .paused = deps_.shared.paused(),
        .problem = deps_.shared.problem(),
        .lastSyncAt = deps_.shared.lastSyncAt(),
        .transfer = std::nullopt,
    };
    if (std::optional<fp::DomainManager> domain = manager()) {
        snapshot.transfer = currentTransfer(readingOf(*domain, fp::FileOperationKind::uploading),
                                            readingOf(*domain, fp::FileOperationKind::downloading));
    }
    return snapshot;
}

// Built on the first call and returned to every later one; the mutex lets concurrent first calls
// build just one client. The token manager shares the client's transport and refreshes under the
// same lock file.
std::shared_ptr<DriveAPI> ModelWorker::api() {
    std::lock_guard lock(apiMutex_);
    if (!api_) {
        std::shared_ptr<HTTPTransport> transport = deps_.makeTransport();
        auto tokens = std::make_shared<TokenManager>(deps_.storage, OAuthClient(transport, deps_.baseURL), std::nullopt,
                                                     std::make_shared<FileRefreshLock>(deps_.refreshLockFile));
        api_ = std::make_shared<DriveAPI>(deps_.baseURL, transport, std::move(tokens));
    }
    return api_;
}

void ModelWorker::deleteKeychainItemUnderLock() const {
    auto clear = [this] {
        try {
            deps_.storage->clear();
        } catch (const std::exception&) {
            // Signing out goes on; the item stays for the next attempt.
        }
    };
    // Both outcomes of the lock lead to one clear: inside it when the lock is taken in time, after
    // it otherwise.
    try {
        // Held so that a refresh in flight in either program cannot save the
        // tokens back after they are gone.
        FileRefreshLock(deps_.refreshLockFile).runLocked(deps_.signOutLockTimeout, clear);
        return;
    } catch (const std::exception&) {
        // No lock in time (or no lock file): signing out never fails on it.
    }
    clear();
}

std::optional<std::filesystem::path> ModelWorker::removeAccountLocally() const {
    deleteKeychainItemUnderLock();
    // Set only when the removal that keeps unsynced user data succeeds; the plain removal tried
    // after it gives no path.
    std::optional<std::filesystem::path> preserved;
    try {
        preserved = deps_.domains->remove(driveDomain(), fp::DomainRemovalMode::preserveDirtyUserData);
    } catch (const std::exception&) {
        try {
            deps_.domains->remove(driveDomain());
        } catch (const std::exception&) {
        }
    }
    removeQuietly(deps_.indexFile);
    deps_.shared.reset();
    deps_.shared.setEmail(std::nullopt);
    return preserved;
}

KeptSignIn ModelWorker::keepSignIn(const Tokens& tokens, const std::optional<std::string>& email,
                                   const std::optional<std::string>& previousEmail) const {
    KeptSignIn kept;
    // Only when both e-mails are known and differ: a first sign-in, with no previous e-mail,
    // removes nothing. The old tokens are read before removeAccountLocally deletes them, so the
    // caller can still revoke them.
    kept.switchedAccount = previousEmail && email && *previousEmail != *email;
    if (kept.switchedAccount) {
        kept.previousTokens = storedTokens();
        kept.preserved = removeAccountLocally();
    }
    try {
        deps_.storage->save(tokens);
    } catch (const std::exception&) {
        // The keychain's own text is a status code; the user reads what happened.
        throw SignInError::notSaved();
    }
    return kept;
}

void ModelWorker::revoke(const Tokens& tokens) const {
    try {
        OAuthClient client(deps_.makeTransport(), deps_.baseURL);
        // Discovery that fails ends here: nothing is revoked.
        ServerMetadata meta = client.discover();
        // The refresh token goes first when there is one, then the access token; an error in
        // either revoke stops the rest without a word.
        if (tokens.refreshToken) client.revoke(*tokens.refreshToken, tokens.clientId, meta);
        client.revoke(tokens.accessToken, tokens.clientId, meta);
    } catch (const std::exception&) {
    }
}

}  // namespace orvel::app
