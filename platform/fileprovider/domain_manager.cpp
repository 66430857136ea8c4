/*
 * Implements one domain's manager over the files in its folder. state.json holds registration,
 * connection, resolved errors and the mount point. Alongside it are per-container signal counters,
 * a path map, a progress report and a temporary folder. Each call re-reads the state file and
 * throws providerDomainNotFound when the domain is not registered. State changes go through
 * changeState, which locks, reads again, applies a lambda and writes back, so writers in different
 * processes are serialized. Progress freshness and temporary-file age are judged by the injected
 * clock.
 */
#include "platform/fileprovider/domain_manager.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/text/unicode.h"
#include "platform/fileprovider/domain_lock.h"
#include "platform/fileprovider/signal_counter.h"
#include "platform/fileprovider/temporary_folder.h"

namespace orvel::fp {
namespace {

Error notRegistered() { return Error::fileProvider(FileProviderCode::providerDomainNotFound); }

// A missing file counts as removed; any other unlink failure throws.
void removeIfPresent(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) throw Error::fromErrno(errno, FileAccess::writing);
}

}  // namespace

DomainManager::DomainManager(const std::filesystem::path& domainsFolder, std::string identifier, Clock clock)
    : identifier_(std::move(identifier)), folder_(domainsFolder, identifier_), clock_(std::move(clock)) {}

DomainState DomainManager::registeredState() const {
    std::optional<DomainState> state = readDomainState(folder_.stateFile());
    if (!state || !state->registered) throw notRegistered();
    return std::move(*state);
}

void DomainManager::requireRegistered() const { static_cast<void>(registeredState()); }

DomainState DomainManager::state() const { return registeredState(); }

template <typename Change>
void DomainManager::changeState(Change change) const {
    // Checked before taking the lock too, so a domain that was never added
    // gets no lock file (and no folder error).
    requireRegistered();
    DomainLock lock(folder_.lockFile());
    // Read again under the lock, since another process may have changed or unregistered the domain
    // between the first check and the lock being granted.
    DomainState state = registeredState();
    change(state);
    writeDomainState(folder_.stateFile(), state);
}

void DomainManager::signalEnumerator(std::string_view container) const {
    requireRegistered();
    DomainLock lock(folder_.lockFile());
    // Checked again under the lock, because a removal may have run while this call waited.
    requireRegistered();
    preparePrivateFolder(folder_.signalsFolder());
    std::filesystem::path file = folder_.signalsFolder() / signalFileName(container);
    // Read, increment and write happen under the lock, so two signals never both build on the same
    // count. Example: 4 becomes 5.
    writeSignalCount(file, container, readSignalCount(file) + 1);
}

std::int64_t DomainManager::signalCount(std::string_view container) const {
    requireRegistered();
    // A plain read, so it takes no lock.
    return readSignalCount(folder_.signalsFolder() / signalFileName(container));
}

std::filesystem::path DomainManager::temporaryDirectoryURL() const {
    requireRegistered();
    // Prepared on every call, not once, so the folder is made again if it was deleted since.
    preparePrivateFolder(folder_.temporaryFolder());
    return folder_.temporaryFolder();
}

void DomainManager::disconnect(std::string_view reason, std::uint32_t options) const {
    changeState([&](DomainState& state) {
        state.connected = false;
        state.disconnectReason = std::string(reason);
        state.disconnectOptions = options;
    });
}

void DomainManager::reconnect() const {
    changeState([](DomainState& state) {
        state.connected = true;
        state.disconnectReason.reset();
        state.disconnectOptions = 0;
    });
}

void DomainManager::signalErrorResolved(const Error& error) const {
    // Rebuilt from domain and code alone, so the duplicate check compares only those two.
    Error recorded(error.domain(), error.code());
    changeState([&](DomainState& state) {
        auto& errors = state.resolvedErrors;
        // An error already listed is not added again.
        if (std::find(errors.begin(), errors.end(), recorded) == errors.end()) errors.push_back(recorded);
    });
}

std::vector<Error> DomainManager::takeResolvedErrors() const {
    std::vector<Error> taken;
    // The swap happens under the lock. A concurrent signalErrorResolved either lands before and is
    // taken now, or lands after and waits for the next call.
    changeState([&](DomainState& state) { taken = std::exchange(state.resolvedErrors, {}); });
    return taken;
}

void DomainManager::setMountPoint(const std::filesystem::path& mountPoint) const {
    // Checked before any locking; a relative or non-UTF-8 path is refused as an invalid file name.
    if (!mountPoint.is_absolute() || !unicode::isValidUTF8(mountPoint.native())) {
        throw Error::cocoa(CocoaCode::fileWriteInvalidFileName);
    }
    // Stored lexically normalized, so /mnt/./a/../b is recorded as /mnt/b.
    changeState([&](DomainState& state) { state.mountPoint = mountPoint.lexically_normal(); });
}

void DomainManager::clearMountPoint() const {
    changeState([&](DomainState& state) {
        state.mountPoint.reset();
        // Done inside the locked step, so the path map and the mount point go together.
        removeIfPresent(folder_.pathMapFile());
    });
}

void DomainManager::writePathMap(const PathMap& map) const {
    requireRegistered();
    fp::writePathMap(folder_.pathMapFile(), map);
}

std::filesystem::path DomainManager::userVisibleURL(std::string_view identifier) const {
    DomainState state = registeredState();
    // With no mount point, not even the root has a visible path.
    if (!state.mountPoint) throw Error::fileProvider(FileProviderCode::noSuchItem);
    if (identifier == rootContainer) return *state.mountPoint;
    std::optional<std::filesystem::path> path = readMappedPath(folder_.pathMapFile(), identifier);
    if (!path) throw Error::fileProvider(FileProviderCode::noSuchItem);
    // The mapped path is joined onto the current mount point; for example, /mnt/d and a/b.txt give
    // /mnt/d/a/b.txt.
    return *state.mountPoint / *path;
}

std::shared_ptr<Progress> DomainManager::globalProgress(FileOperationKind kind) const {
    requireRegistered();
    std::optional<GlobalProgressReport> report = readGlobalProgress(folder_.progressFile());
    // A missing report, or one that isCurrent judges stale at the clock's time, gives an empty
    // progress of zero units.
    if (!report || !isCurrent(*report, clock_())) return Progress::make(0);
    return makeGlobalProgress(report->figures(kind));
}

void DomainManager::writeGlobalProgress(const TransferFigures& uploading, const TransferFigures& downloading) const {
    requireRegistered();
    // Stamped with the clock's current time, which globalProgress later checks with isCurrent.
    fp::writeGlobalProgress(folder_.progressFile(), GlobalProgressReport{clock_(), uploading, downloading});
}

std::size_t DomainManager::purgeTemporaryFiles(std::chrono::duration<double> age) const {
    requireRegistered();
    // The cutoff is the clock's time minus age. Example: an age of 3600 s at 12:00 removes entries
    // last modified before 11:00.
    return removeEntriesModifiedBefore(folder_.temporaryFolder(), clock_() - age);
}

}  // namespace orvel::fp
