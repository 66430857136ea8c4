#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Orvel_Drive/model/status_rules.h"
#include "Orvel_Drive/mount/mount_launcher.h"
#include "common/http/http_types.h"
#include "common/http/url.h"
#include "core/api/drive_api.h"
#include "core/auth/refresh_lock.h"
#include "core/auth/token_storage.h"
#include "core/auth/tokens.h"
#include "platform/fileprovider/domain_registry.h"
#include "shared/status/shared_state.h"

namespace orvel::app {

// The stores and services behind the model: the keychain item, the domain,
// the shared status, the service and the mount.
struct WorkerDependencies {
    // The token item both programs share.
    std::shared_ptr<TokenStorage> storage;
    // The domains of this user (over the application-group container).
    std::shared_ptr<const fp::DomainRegistry> domains;
    // The status shared with the extension.
    SharedState shared{std::optional<Preferences>{}};
    // The service, also the OAuth issuer.
    URL baseURL;
    // One new transport per call; the drive API keeps the first it gets.
    std::function<std::shared_ptr<HTTPTransport>()> makeTransport;
    std::filesystem::path indexFile;
    std::filesystem::path refreshLockFile;
    // How long sign-out waits for a token refresh in flight before deleting anyway.
    RefreshLock::Seconds signOutLockTimeout{10};
    // Starts the system's side that shows the drive as a folder; none: the
    // drive is not mounted.
    std::shared_ptr<MountLauncher> mountLauncher;
    std::filesystem::path mountPoint;
};

// What keeping a new sign-in did to the account signed in before.
struct KeptSignIn {
    // Another account was signed in: its local state went first.
    bool switchedAccount = false;
    // Its tokens, to revoke once the new ones are in place.
    std::optional<Tokens> previousTokens;
    // Where its changes not yet sent were kept, if anywhere.
    std::optional<std::filesystem::path> preserved;
};

// The model's steps that wait on files, locks, the keychain or the network,
// and so never run on the GUI thread. Free of Qt; every call blocks, absorbs
// the failures the model does not show and may come from any worker thread.
class ModelWorker {
public:
    // `pauseReason`: what the domain is told when sync is paused.
    ModelWorker(WorkerDependencies dependencies, std::string pauseReason);

    // Whether tokens are stored; an unreadable keychain counts as none.
    [[nodiscard]] bool hasStoredTokens() const;
    // The stored tokens; none also when the keychain cannot be read.
    [[nodiscard]] std::optional<Tokens> storedTokens() const;
    [[nodiscard]] const SharedState& shared() const { return deps_.shared; }

    // The domain's manager; none when the system has none.
    [[nodiscard]] std::optional<fp::DomainManager> manager() const;
    // Adds the domain, then disconnects it while sync is paused, else
    // connects it and starts its mount. Why the mount was not started, if so.
    [[nodiscard]] std::optional<MountProblem> registerDomain() const;
    void disconnectDomain() const;
    // Clears the pause: reconnects the domain and starts its mount, which was
    // not started while it was paused.
    [[nodiscard]] std::optional<MountProblem> resumeDomain() const;
    // Asks the system side for the working set's changes.
    void signalWorkingSet() const;
    // Records that the domain's not-authenticated error no longer holds.
    void signalSignedIn() const;
    // The item's path under the drive's folder; none without a mount.
    [[nodiscard]] std::optional<std::filesystem::path> userVisibleURL(const std::string& identifier) const;
    // The shared status and the domain's transfers, read together.
    [[nodiscard]] SharedSnapshot readSharedSnapshot() const;

    // The drive API over the keychain's tokens; built on first use and kept.
    [[nodiscard]] std::shared_ptr<DriveAPI> api();
    // Sign-out's local steps: the keychain item (under the refresh lock), the
    // domain (keeping unsent changes), the index file, the shared status and
    // the e-mail. The folder of the changes kept, if any.
    [[nodiscard]] std::optional<std::filesystem::path> removeAccountLocally() const;
    // Keeps a new sign-in: when it is another account than `previousEmail`,
    // first removes the old account's local state (two accounts' items never
    // mix), then saves the tokens. Throws SignInError::notSaved when they
    // cannot be saved (no keyring, or its prompt cancelled).
    [[nodiscard]] KeptSignIn keepSignIn(const Tokens& tokens, const std::optional<std::string>& email,
                                        const std::optional<std::string>& previousEmail) const;
    // Asks the authorization server to forget `tokens`; nothing when it
    // cannot be found.
    void revoke(const Tokens& tokens) const;

private:
    // Runs `step` on the domain's manager, absorbing its failure as every
    // domain call of the model does; false when there is no manager.
    bool onDomain(const std::function<void(const fp::DomainManager&)>& step) const;
    // Starts the mount unless one runs; a paused domain is not mounted (its
    // program refuses it).
    [[nodiscard]] std::optional<MountProblem> startMount() const;
    // True unless a launcher knows that no mount runs: the mount point a
    // killed mount left in the domain's state shows nothing.
    [[nodiscard]] bool mountMayRun() const;
    void deleteKeychainItemUnderLock() const;

    const WorkerDependencies deps_;
    const std::string pauseReason_;
    std::mutex apiMutex_;
    std::shared_ptr<DriveAPI> api_;  // under `apiMutex_`: built on first use
};

}  // namespace orvel::app
