#pragma once

// A drive signed in on the fake service for the mount benchmarks, as the
// mount tests' fixture sets it up (HostProgramTest, MountTest) without the
// test framework.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/token_manager.h"
#include "core/index/index_store.h"
#include "fileprovider/error_mapping.h"
#include "fileprovider/extension_services.h"
#include "fileprovider/file_provider_extension.h"
#include "fileprovider/transfers.h"
#include "platform/localization.h"
#include "platform/preferences.h"
#include "shared/keychain/keychain_token_storage.h"
#include "shared/status/shared_state.h"
#include "shared/transport/curl_transport.h"
#include "tests/fileprovider/host/mount/mount_fixture.h"

namespace orvel::bench {

namespace fs = std::filesystem;

// The fake service with a seeded drive, signed in and registered as the
// mount tests do it; mounted on demand.
class SignedInDrive {
public:
    // `pageSize` items per change-feed page, as the service hands them out.
    explicit SignedInDrive(const std::function<void(fake::FakeDrive&)>& seed, std::size_t pageSize = 1'000) {
        if (!test::insideTestSession()) {
            throw std::runtime_error(
                "run it inside scripts/test-session: the program reads its tokens from the keyring");
        }
        if (!fs::exists("/dev/fuse")) throw std::runtime_error("this machine has no /dev/fuse");
        service_.auth().setAccessTokenLifetime(std::chrono::hours(24));
        service_.drive().setPageSize(pageSize);
        seed(service_.drive());
        program_ = test::makeProgramBundle(bundleFolder_.path(), ORVEL_HOST_PROGRAM, ORVEL_RESOURCES_FOLDER,
                                           {
                                               {"OrvelBaseURL", service_.baseURL()},
                                               {"OrvelAppGroup", appGroup_},
                                               {"OrvelKeychainGroup", keychainGroup_},
                                           });
        issued_ = service_.auth().issueTokens();
        tokenStorage().save(Tokens{issued_.accessToken, issued_.refreshToken, secondsSince1970(systemNow()) + 24 * 3600,
                                   issued_.clientId, issued_.scope});
        registry().add(domain_);
        mountPoint_ = work_ / "Orvel Drive";
        fs::create_directory(mountPoint_);
    }

    ~SignedInDrive() {
        mount_.reset();
        try {
            tokenStorage().clear();
        } catch (...) {
            // The session's keyring goes with the session.
        }
    }
    SignedInDrive(const SignedInDrive&) = delete;
    SignedInDrive& operator=(const SignedInDrive&) = delete;

    // Starts the mount; the seconds until it serves.
    double mount() {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        mount_ = std::make_unique<test::MountProcess>(program_, mountPoint_, work_ / "mount-errors.txt");
        const std::string line = mount_->firstLine();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (nlohmann::json::parse(line, nullptr, false)["mounted"] != mountPoint_.string()) {
            throw std::runtime_error("the mount did not start: " + line + mount_->errors());
        }
        return seconds;
    }

    [[nodiscard]] fake::FakeDriveService& service() { return service_; }
    [[nodiscard]] const fs::path& work() const { return work_.path(); }
    [[nodiscard]] const fs::path& mountPoint() const { return mountPoint_; }
    // The domain's folder in the group container.
    [[nodiscard]] fs::path domainFolder() const { return registry().manager(domain_)->folder().path(); }
    [[nodiscard]] fs::path personal() const { return mountPoint_ / "Мой диск"; }
    // The live folder of the personal space's root named `name`.
    [[nodiscard]] std::optional<fake::FakeItem> serviceFolder(const std::string& name) {
        for (const fake::FakeItem& item : service_.drive().items()) {
            if (item.name == name && !item.parentId && item.isFolder() && !item.isTrashed()) return item;
        }
        return std::nullopt;
    }

    // A drive API of this process, signed in to the same service.
    [[nodiscard]] DriveAPI api() const {
        return api(std::make_shared<MemoryTokenStorage>(Tokens{issued_.accessToken, issued_.refreshToken,
                                                               secondsSince1970(systemNow()) + 24 * 3600,
                                                               issued_.clientId, issued_.scope}));
    }

    // A drive API of this process that reads its tokens from the keyring for
    // every request, as the programs do.
    [[nodiscard]] DriveAPI keyringAPI() const { return api(std::make_shared<KeychainTokenStorage>(tokenStorage())); }

    // A drive API of this process over `storage`.
    [[nodiscard]] DriveAPI api(std::shared_ptr<TokenStorage> storage) const {
        auto transport = std::make_shared<CurlTransport>(userAgent("bench"));
        const URL base = URL::parse(service_.baseURL()).value();
        return DriveAPI(base, transport,
                        std::make_shared<TokenManager>(std::move(storage), OAuthClient(transport, base)));
    }

    // An extension in this process over the same service through `driveAPI`,
    // with an index and a domain folder of its own named `name` (as the
    // system would start it).
    [[nodiscard]] std::shared_ptr<FileProviderExtension> extension(const std::shared_ptr<IndexStore>& store,
                                                                   DriveAPI driveAPI, const std::string& name) {
        const fs::path container = work_ / name;
        auto registry = std::make_shared<fp::DomainRegistry>(container);
        registry->add(domain_);
        auto preferences = std::make_shared<Preferences>(*Preferences::suite(work_.path(), name));
        const SharedState status(*preferences);
        const URL base = URL::parse(service_.baseURL()).value();
        ExtensionServices services{
            .domain = domain_,
            .api = std::move(driveAPI),
            .store = store,
            .transfers = std::make_shared<const Transfers>(curl::Session(Transfers::sessionSettings("bench")), base),
            .errors = ErrorMapping(status, LocalizationTable()),
            .status = status,
            .registry = registry,
            .fallbackTemporaryFolder = work_ / "private" / "tmp",
            .clock = systemNow,
            .computerName = "Bench",
            .conflictLabel = "conflict",
            .timeZone = "UTC",
            .supportsEviction = true,
        };
        keptPreferences_.push_back(preferences);
        return std::make_shared<FileProviderExtension>(std::move(services));
    }

private:
    [[nodiscard]] KeychainTokenStorage tokenStorage() const {
        return KeychainTokenStorage(keychainGroup_, std::string(keychainServiceName),
                                    KeychainTokenStorage::defaultAccount);
    }
    [[nodiscard]] fp::DomainRegistry registry() const { return fp::DomainRegistry(*appGroupContainer(appGroup_)); }

    // First: the home's variables are set before any thread starts.
    test::IsolatedHome home_;
    fake::FakeDriveService service_;
    test::TempFolder bundleFolder_;
    test::TempFolder work_;
    std::string appGroup_ = "group.bench.mount";
    std::string keychainGroup_ = "bench.mount." + randomUUID();
    fp::Domain domain_{std::string(domainIdentifier), "Orvel Drive"};
    fake::IssuedTokens issued_;
    fs::path program_;
    fs::path mountPoint_;
    std::vector<std::shared_ptr<Preferences>> keptPreferences_;
    std::unique_ptr<test::MountProcess> mount_;
};

}  // namespace orvel::bench
