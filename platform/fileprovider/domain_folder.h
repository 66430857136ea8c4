#pragma once

#include <filesystem>
#include <string_view>

namespace orvel::fp {

// Where one domain keeps its files: a folder named by the domain's identifier
// inside the registry's folder. The application and the host meet only in
// these files; nothing here touches the disk.
class DomainFolder {
public:
    // `identifier` must be a valid domain identifier (it becomes the folder's name).
    DomainFolder(const std::filesystem::path& domainsFolder, std::string_view identifier)
        : path_(domainsFolder / identifier) {}

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

    // Registration, connection, resolved errors and the mount point.
    [[nodiscard]] std::filesystem::path stateFile() const { return path_ / "state.json"; }
    // Held with flock around every read-modify-write of the domain's files.
    [[nodiscard]] std::filesystem::path lockFile() const { return path_ / "domain.lock"; }
    // One counter file per signalled container; a host watches the folder.
    [[nodiscard]] std::filesystem::path signalsFolder() const { return path_ / "signals"; }
    // The domain's private temporary folder.
    [[nodiscard]] std::filesystem::path temporaryFolder() const { return path_ / "tmp"; }
    // Where a host keeps local changes not yet sent; removal may preserve it.
    [[nodiscard]] std::filesystem::path dirtyFolder() const { return path_ / "dirty"; }
    // The running transfers, written by a host.
    [[nodiscard]] std::filesystem::path progressFile() const { return path_ / "progress.json"; }
    // Held (flock) by the host that mounts the domain, for as long as it runs:
    // one mount per domain.
    [[nodiscard]] std::filesystem::path mountLockFile() const { return path_ / "host" / "mount.lock"; }
    // Item identifiers to paths under the mount point, written by a host.
    [[nodiscard]] std::filesystem::path pathMapFile() const { return path_ / "paths.json"; }

private:
    std::filesystem::path path_;
};

}  // namespace orvel::fp
