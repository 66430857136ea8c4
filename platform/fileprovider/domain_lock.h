#pragma once

#include <filesystem>

#include "common/files/unique_fd.h"

namespace orvel::fp {

// An exclusive flock on a domain's lock file for the object's lifetime. Every
// read-modify-write of a domain's files happens under it, so the application
// and a host (separate processes), or two objects of one process, never lose
// each other's updates. The folder must exist; failures throw fp::Error.
class DomainLock {
public:
    explicit DomainLock(const std::filesystem::path& lockFile);
    ~DomainLock();
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;

private:
    UniqueFd fd_;
};

}  // namespace orvel::fp
