/*
 * Builds the model's dependencies for the running application from the main bundle and the desktop
 * seams the caller supplies. Bundle values such as the keychain group, shared container, base URL,
 * index file and lock file are read once here. Transports and sign-in flows are passed as
 * factories, so each use builds a new CurlTransport. The notifier is returned beside the model so
 * that the caller can route its clicks.
 */
#include "Orvel_Drive/app/standard_dependencies.h"

#include "Orvel_Drive/SignIn/page_maker.h"
#include "Orvel_Drive/mount/mount_point.h"
#include "Orvel_Drive/mount/process_mount_launcher.h"
#include "shared/config/configuration.h"
#include "shared/keychain/keychain_token_storage.h"
#include "shared/transport/curl_transport.h"

namespace orvel::app {

StandardDependencies standardDependencies(DesktopSeams desktop) {
    const Bundle& bundle = Bundle::main();
    AppModelDependencies deps;
    deps.storage = std::make_shared<KeychainTokenStorage>(keychainGroup(bundle), std::string(keychainServiceName),
                                                          KeychainTokenStorage::defaultAccount);
    deps.domains = std::make_shared<fp::DomainRegistry>(sharedContainer(bundle));
    deps.shared = SharedState(bundle);
    deps.baseURL = baseURL(bundle);
    deps.makeTransport = [] { return std::make_shared<CurlTransport>(); };
    deps.indexFile = indexFileURL(bundle);
    deps.refreshLockFile = refreshLockURL(bundle);
    deps.texts = LocalizationTable::current();
    deps.workers = std::make_shared<Workers>();
    // Notification jobs are posted to the same workers object the model gets, and the clock is
    // systemNow.
    auto notifier = std::make_shared<Notifier>(
        Preferences::suite(applicationBundleIdentifier), deps.texts, desktop.notifications, systemNow,
        [workers = deps.workers](std::function<void()> job) { workers->post(std::move(job)); });
    deps.observer = notifier;
    // The lambda captures copies of the base URL, shared state and browser, so each call builds
    // its own settings and transport.
    deps.makeSignIn = [issuer = deps.baseURL, state = deps.shared, browser = desktop.browser] {
        SignInFlow::Settings settings{
            .transport = std::make_shared<CurlTransport>(),
            .issuer = issuer,
            .state = state,
            .pages = PageMaker::current(),
            .browser = browser,
        };
        return std::make_shared<SignInFlowAttempt>(std::move(settings));
    };
    // The seams are moved out because desktop is a by-value parameter that is not used again.
    deps.workspace = std::move(desktop.workspace);
    deps.loginItem = std::move(desktop.loginItem);
    deps.wakeWatcher = std::move(desktop.wakeWatcher);
    deps.alerts = std::move(desktop.alerts);
    try {
        // If building the launcher throws any std::exception, mountLauncher stays empty and
        // startup goes on.
        deps.mountLauncher = std::make_shared<ProcessMountLauncher>(
            mountProgramBesideThisOne(),
            fp::DomainFolder(deps.domains->domainsFolder(), domainIdentifier).mountLockFile());
    } catch (const std::exception&) {
        // The drive is not mounted; everything else works.
    }
    deps.mountPoint = configuredMountPoint(Preferences::suite(applicationBundleIdentifier));
    return StandardDependencies{std::move(deps), std::move(notifier)};
}

}  // namespace orvel::app
