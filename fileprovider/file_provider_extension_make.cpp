/*
 * Builds the real extension from the running program's bundle. The transfer session comes first.
 * Then come the HTTP transport, the keychain token storage, the OAuth client, the refresh lock and
 * the token manager that the drive API authenticates with. Last comes the index store over that
 * API. The finished services are moved into the extension, which keeps them for its lifetime.
 */
#include "common/text/unicode.h"
#include "core/auth/file_refresh_lock.h"
#include "fileprovider/file_provider_extension.h"
#include "platform/app_group_container.h"
#include "platform/bundle.h"
#include "platform/computer_name.h"
#include "shared/config/configuration.h"
#include "shared/keychain/keychain_token_storage.h"
#include "shared/transport/curl_transport.h"

namespace orvel {
namespace {

// The keychain account under which the tokens are stored.
constexpr std::string_view keychainAccount = "tokens";

}  // namespace

std::shared_ptr<FileProviderExtension> FileProviderExtension::make(const fp::Domain& domain) {
    const Bundle& bundle = Bundle::main();
    const URL base = baseURL(bundle);
    // The transfer session comes first, before anything that may need the network.
    auto transfers = std::make_shared<const Transfers>(
        curl::Session(Transfers::sessionSettings(userAgent(bundle.appVersion()))), base);
    auto transport = std::make_shared<CurlTransport>();
    auto storage = std::make_shared<KeychainTokenStorage>(keychainGroup(bundle), std::string(keychainServiceName),
                                                          std::string(keychainAccount));
    OAuthClient oauth(transport, base);
    auto lock = std::make_shared<FileRefreshLock>(refreshLockURL(bundle));
    auto tokens = std::make_shared<TokenManager>(storage, oauth, std::nullopt, lock, systemNow);
    // The API and the transfers both use the base URL read from the bundle.
    DriveAPI api(baseURL(bundle), transport, tokens);
    auto store = std::make_shared<IndexStore>(indexFileURL(bundle), api);

    const LocalizationTable& texts = LocalizationTable::current();
    // The error mapping and the status are each given a SharedState of the same bundle, so
    // problems recorded through the mapping land in the same shared status; the conflict label
    // comes from the current localization table.
    ExtensionServices services{
        .domain = domain,
        .api = std::move(api),
        .store = std::move(store),
        .transfers = std::move(transfers),
        .errors = ErrorMapping(SharedState(bundle), texts),
        .status = SharedState(bundle),
        .registry = std::make_shared<const fp::DomainRegistry>(sharedContainer(bundle)),
        .fallbackTemporaryFolder = privateFallbackFolder() / "tmp",
        .clock = systemNow,
        .computerName = computerName(),
        .conflictLabel = texts.text("conflict.label"),
        .timeZone = unicode::currentTimeZoneID(),
        .supportsEviction = fp::platformSupportsEviction(),
    };
    return std::make_shared<FileProviderExtension>(std::move(services));
}

}  // namespace orvel
