#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "common/time/clock.h"
#include "platform/fileprovider/domain.h"
#include "platform/fileprovider/domain_folder.h"
#include "platform/fileprovider/domain_manager.h"

namespace orvel::fp {

// What removing a domain does with local changes not yet synchronised; the
// platform's values.
enum class DomainRemovalMode { removeAll = 0, preserveDirtyUserData = 1 };

// Stands in for the platform manager's class-level calls: the domains of this
// user, one folder each in <container>/FileProvider/domains/. Objects of any
// process over the same container see the same domains. Calls throw
// fp::Error: an identifier that is not valid gives Cocoa 514, a domain that
// is not registered FileProvider -2013, a local file failure its errno's
// Cocoa error.
class DomainRegistry {
public:
    // `container` is the application-group container; `clock` dates the
    // preserved folders and the managers' progress and purges.
    explicit DomainRegistry(const std::filesystem::path& container, Clock clock = systemNow);

    // Registers `domain`. Adding a registered domain again only updates its
    // display name: its connection, resolved errors and mount point stay.
    void add(const Domain& domain) const;

    // Unregisters `domain` and drops its files (temporary files, signals,
    // progress, a host's files). With preserveDirtyUserData a host's local
    // changes not yet sent (the domain's dirty folder) are first moved to a
    // new folder in <container>/FileProvider/preserved/, and its path is
    // returned; none when there was nothing to keep.
    [[nodiscard]] std::optional<std::filesystem::path> remove(const Domain& domain, DomainRemovalMode mode) const;
    // The same as removeAll: local changes not yet sent are lost.
    void remove(const Domain& domain) const;

    // The registered domains, by identifier.
    [[nodiscard]] std::vector<Domain> domains() const;

    // The manager of `domain`; none when it is not registered (an identifier
    // that is not valid never is).
    [[nodiscard]] std::optional<DomainManager> manager(const Domain& domain) const;

    [[nodiscard]] const std::filesystem::path& domainsFolder() const noexcept { return domainsFolder_; }
    [[nodiscard]] const std::filesystem::path& preservedFolder() const noexcept { return preservedFolder_; }

private:
    // Moves the dirty folder, when it holds anything, to a new folder in the
    // preserved folder and answers where. Requires the domain's lock.
    [[nodiscard]] std::optional<std::filesystem::path> preserveDirtyFiles(const DomainFolder& folder,
                                                                          std::string_view identifier) const;

    std::filesystem::path domainsFolder_;
    std::filesystem::path preservedFolder_;
    Clock clock_;
};

}  // namespace orvel::fp
