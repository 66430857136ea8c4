#pragma once

#include <filesystem>
#include <string>

#include "common/files/unique_fd.h"
#include "platform/fileprovider/domain_manager.h"

namespace orvel::host {

// The exclusive flock on the domain's mount lock file
// (fp::DomainFolder::mountLockFile; folder 0700, file 0600) that a running
// mount holds for its lifetime, so that a domain is mounted once; the
// application tries the same lock to learn whether a mount runs. Taken
// without waiting: HostError "already mounted" (with the mount point when
// the domain records one) when another process holds it. The kernel drops
// the lock when the process ends, however it ends.
// The domain's folder for the program's own state (<domain folder>/host),
// made private (see requirePrivateFolders) when missing. Throws HostError
// naming what is wrong there.
std::filesystem::path requireHostFolder(const fp::DomainManager& manager, const std::filesystem::path& below = {});

// Whether a mount of the domain runs now (its lock is held).
[[nodiscard]] bool isMounted(const fp::DomainManager& manager);
// " at <mount point>" as the domain records it, or " by another process".
[[nodiscard]] std::string whereMounted(const fp::DomainManager& manager);

class MountLock {
public:
    explicit MountLock(const fp::DomainManager& manager);

private:
    UniqueFd fd_;
};

}  // namespace orvel::host
