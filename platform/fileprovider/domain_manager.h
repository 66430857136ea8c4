#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/time/clock.h"
#include "platform/fileprovider/domain_folder.h"
#include "platform/fileprovider/domain_state.h"
#include "platform/fileprovider/error.h"
#include "platform/fileprovider/global_progress.h"
#include "platform/fileprovider/path_map.h"
#include "platform/fileprovider/progress.h"

namespace orvel::fp {

// Stands in for the platform's file-provider manager of one domain, kept in
// the domain's folder (see DomainFolder). The application and the extension
// use the platform's calls; a host (the system's side) uses the rest. Every
// call reads the files anew, so objects of two processes over the same folder
// see each other's changes; writes that depend on what is there run under the
// domain's lock. Every call throws fp::Error; on a domain that is not
// registered (never added, or removed since), FileProvider -2013.
class DomainManager {
public:
    // The platform's calls.

    // Tells whoever enumerates `container` that it changed: increments the
    // container's counter file, which a host watches.
    void signalEnumerator(std::string_view container) const;
    // The domain's private temporary folder, created on demand with mode 0700;
    // whoever writes files there creates them 0600.
    [[nodiscard]] std::filesystem::path temporaryDirectoryURL() const;
    // Stops a host from syncing until `reconnect`; `options` are DisconnectOption bits.
    void disconnect(std::string_view reason, std::uint32_t options) const;
    void reconnect() const;
    // Records that `error` (its domain and code) no longer holds, so a host
    // retries what failed with it.
    void signalErrorResolved(const Error& error) const;
    // The item's path under a host's mount point: the mount point itself for
    // the root container, else from the host's path map. FileProvider -1005
    // when no host has the domain mounted or the map does not hold the item.
    [[nodiscard]] std::filesystem::path userVisibleURL(std::string_view identifier) const;
    // A snapshot of a host's running transfers of `kind`: bytes as units and
    // the file counts. No progress (0 units, no file counts) when no host has
    // reported lately.
    [[nodiscard]] std::shared_ptr<Progress> globalProgress(FileOperationKind kind) const;

    // What a host reads and writes.

    [[nodiscard]] const std::string& identifier() const noexcept { return identifier_; }
    [[nodiscard]] const DomainFolder& folder() const noexcept { return folder_; }
    [[nodiscard]] DomainState state() const;
    [[nodiscard]] bool isConnected() const { return state().connected; }
    [[nodiscard]] std::optional<std::string> disconnectReason() const { return state().disconnectReason; }
    [[nodiscard]] std::vector<Error> resolvedErrors() const { return state().resolvedErrors; }
    // The resolved errors, cleared in the same locked step, so each is acted on once.
    [[nodiscard]] std::vector<Error> takeResolvedErrors() const;
    // How often `container` was signalled since the domain was added.
    [[nodiscard]] std::int64_t signalCount(std::string_view container) const;
    // `mountPoint` must be an absolute UTF-8 path (else Cocoa 514).
    void setMountPoint(const std::filesystem::path& mountPoint) const;
    // Clears the mount point and drops the path map.
    void clearMountPoint() const;
    void writePathMap(const PathMap& map) const;
    // Writes progress.json, stamped with the clock's time.
    void writeGlobalProgress(const TransferFigures& uploading, const TransferFigures& downloading) const;
    // Removes what the temporary folder holds that was last modified more
    // than `age` ago (by the clock); returns how many entries went.
    std::size_t purgeTemporaryFiles(std::chrono::duration<double> age) const;

private:
    friend class DomainRegistry;
    DomainManager(const std::filesystem::path& domainsFolder, std::string identifier, Clock clock);

    // The registered state, or FileProvider -2013.
    [[nodiscard]] DomainState registeredState() const;
    void requireRegistered() const;
    // Runs `change` on the registered state under the domain's lock and writes the result.
    template <typename Change>
    void changeState(Change change) const;

    std::string identifier_;
    DomainFolder folder_;
    Clock clock_;
};

}  // namespace orvel::fp
