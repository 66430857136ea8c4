/*
 * Keeps the set of file-provider domains as folders under the container's FileProvider/domains.
 * Each folder holds a state file whose registered flag decides membership. Adding creates the
 * folder and writes the state under the domain lock. Removing clears the folder down to its state
 * and lock files and marks the state unregistered. It can first move the dirty folder into
 * FileProvider/preserved under a timestamped name. Listing scans the folder and keeps valid
 * identifiers with registered state. Managers are handed out only for registered domains, and they
 * share the registry's clock.
 */
#include "platform/fileprovider/domain_registry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "common/files/private_folder.h"
#include "platform/fileprovider/domain_lock.h"
#include "platform/fileprovider/domain_state.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::fp {
namespace {

Error notRegistered() { return Error::fileProvider(FileProviderCode::providerDomainNotFound); }

bool isRegistered(const DomainFolder& folder) {
    std::optional<DomainState> state = readDomainState(folder.stateFile());
    return state && state->registered;
}

// "2026-12-16 15.11.42", in UTC: readable in a file manager, valid on every file system.
std::string folderTimestamp(Date date) {
    // Floored to whole seconds, so a time before the epoch rounds down rather than toward zero.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    const auto time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    char text[32];
    // strftime's returned length excludes the terminator, so the string holds only the formatted
    // characters.
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &fields);
    return std::string(text, length);
}

// Removes every entry of the domain's folder but those `kept` names.
void removeEntriesExcept(const std::filesystem::path& folder, std::initializer_list<std::filesystem::path> kept) {
    try {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
            // Compared by file name only, since each entry is a direct child of the folder.
            if (std::find(kept.begin(), kept.end(), entry.path().filename()) != kept.end()) continue;
            std::filesystem::remove_all(entry.path());
        }
    } catch (const std::system_error& failure) {
        // Errors from iteration or removal become fp::Error as write failures.
        throw fileError(failure, FileAccess::writing);
    }
}

bool holdsAnything(const std::filesystem::path& folder) {
    struct stat status {};
    // lstat, so a symbolic link named like the dirty folder is not followed.
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return false;
        throw Error::fromErrno(errno, FileAccess::reading);
    }
    // Anything other than a directory, including a symbolic link, is treated as holding nothing.
    if (!S_ISDIR(status.st_mode)) return false;
    try {
        return !std::filesystem::is_empty(folder);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::reading);
    }
}

}  // namespace

DomainRegistry::DomainRegistry(const std::filesystem::path& container, Clock clock)
    : domainsFolder_(container / "FileProvider" / "domains"),
      preservedFolder_(container / "FileProvider" / "preserved"), clock_(std::move(clock)) {}

void DomainRegistry::add(const Domain& domain) const {
    requireValidDomainIdentifier(domain.identifier);
    DomainFolder folder(domainsFolder_, domain.identifier);
    try {
        // The folder is created before locking, because the lock file lives inside it.
        createPrivateFolders(folder.path());
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::writing);
    }
    DomainLock lock(folder.lockFile());
    std::optional<DomainState> state = readDomainState(folder.stateFile());
    if (state && state->registered) {
        // Adding a registered domain with the same display name writes nothing; a new name only
        // updates the name.
        if (state->displayName == domain.displayName) return;
        state->displayName = domain.displayName;
    } else {
        // A state never written, or left unregistered by a removal, is replaced by a new state
        // with only the name and the registered flag set.
        state = DomainState{.displayName = domain.displayName, .registered = true};
    }
    writeDomainState(folder.stateFile(), *state);
}

std::optional<std::filesystem::path> DomainRegistry::remove(const Domain& domain, DomainRemovalMode mode) const {
    requireValidDomainIdentifier(domain.identifier);
    DomainFolder folder(domainsFolder_, domain.identifier);
    // Checked before the lock too: an unknown domain gets no folder.
    if (!isRegistered(folder)) throw notRegistered();
    DomainLock lock(folder.lockFile());
    std::optional<DomainState> state = readDomainState(folder.stateFile());
    // Checked again under the lock, in case another removal finished while this one waited.
    if (!state || !state->registered) throw notRegistered();

    // The local changes move last, so a failure before leaves them in place
    // and the domain registered.
    const std::filesystem::path stateName = folder.stateFile().filename();
    const std::filesystem::path lockName = folder.lockFile().filename();
    std::optional<std::filesystem::path> preserved;
    if (mode == DomainRemovalMode::preserveDirtyUserData) {
        // Everything but the state file, lock file and dirty folder goes first; preserveDirtyFiles
        // then moves the dirty folder away.
        removeEntriesExcept(folder.path(), {stateName, lockName, folder.dirtyFolder().filename()});
        preserved = preserveDirtyFiles(folder, domain.identifier);
    }
    // Clears the rest, including the dirty folder when it held nothing and was not moved.
    removeEntriesExcept(folder.path(), {stateName, lockName});
    // Only the display name survives. With registered false, every manager call fails with
    // providerDomainNotFound, while the folder and its lock file stay.
    writeDomainState(folder.stateFile(), DomainState{.displayName = state->displayName, .registered = false});
    return preserved;
}

void DomainRegistry::remove(const Domain& domain) const {
    static_cast<void>(remove(domain, DomainRemovalMode::removeAll));
}

std::optional<std::filesystem::path> DomainRegistry::preserveDirtyFiles(const DomainFolder& folder,
                                                                        std::string_view identifier) const {
    const std::filesystem::path dirty = folder.dirtyFolder();
    // An absent, empty or non-directory dirty folder preserves nothing and gives none.
    if (!holdsAnything(dirty)) return std::nullopt;
    try {
        createPrivateFolders(preservedFolder_);
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::writing);
    }
    // The name is the identifier, a space and the UTC timestamp, for example "work" followed by
    // the formatted time.
    const std::string name = std::string(identifier) + " " + folderTimestamp(clock_());
    // Never onto an earlier removal's folder: rename would replace an empty one.
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path target =
            preservedFolder_ / (attempt == 1 ? name : name + " (" + std::to_string(attempt) + ")");
        // RENAME_NOREPLACE fails with EEXIST instead of taking a used name. Each clash tries the
        // next suffix, " (2)", then " (3)", and so on. On the 100th attempt, or on any other
        // error, it throws.
        if (::renameat2(AT_FDCWD, dirty.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno != EEXIST || attempt == 100) throw Error::fromErrno(errno, FileAccess::writing);
    }
}

std::vector<Domain> DomainRegistry::domains() const {
    std::vector<Domain> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(domainsFolder_, error);
    // A missing domains folder means there are no domains, not an error.
    if (error == std::errc::no_such_file_or_directory) return found;
    if (error) throw Error::fromErrno(error.value(), FileAccess::reading);
    try {
        for (const std::filesystem::directory_entry& entry : entries) {
            std::string identifier = entry.path().filename().string();
            // Entries whose names cannot be identifiers are skipped.
            if (!isValidDomainIdentifier(identifier)) continue;
            std::optional<DomainState> state = readDomainState(DomainFolder(domainsFolder_, identifier).stateFile());
            // Folders left unregistered by a removal are skipped.
            if (state && state->registered) found.push_back(Domain{identifier, state->displayName});
        }
    } catch (const std::system_error& failure) {
        throw fileError(failure, FileAccess::reading);
    }
    // Sorted by identifier, so the order does not depend on directory iteration.
    std::sort(found.begin(), found.end(), [](const Domain& a, const Domain& b) { return a.identifier < b.identifier; });
    return found;
}

std::optional<DomainManager> DomainRegistry::manager(const Domain& domain) const {
    // Gives none instead of throwing for an invalid or unregistered domain. The manager still
    // checks registration again on each of its calls.
    if (!isValidDomainIdentifier(domain.identifier)) return std::nullopt;
    if (!isRegistered(DomainFolder(domainsFolder_, domain.identifier))) return std::nullopt;
    return DomainManager(domainsFolder_, domain.identifier, clock_);
}

}  // namespace orvel::fp
