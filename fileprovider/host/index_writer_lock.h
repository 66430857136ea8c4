#pragma once

#include "common/files/unique_fd.h"
#include "platform/fileprovider/domain_manager.h"

namespace orvel::host {

// One writer of the domain's index at a time: every run of the program
// builds the extension, whose index store saves the index file whole, so two
// runs side by side would each save their own copy and a cursor could move
// back. An exclusive flock on <domain folder>/host/index.lock (folder 0700,
// file 0600), held for the run; the kernel drops it however the run ends.
class IndexWriterLock {
public:
    // For the mount, which holds it for its lifetime: waits while a one-shot
    // command holds it.
    [[nodiscard]] static IndexWriterLock forMount(const fp::DomainManager& manager);
    // For a one-shot command: HostError naming the mount point while a mount
    // runs (go through the mount, or unmount first); waits, polling, while
    // another command holds it.
    [[nodiscard]] static IndexWriterLock forCommand(const fp::DomainManager& manager);

private:
    explicit IndexWriterLock(UniqueFd fd) : fd_(std::move(fd)) {}

    UniqueFd fd_;
};

}  // namespace orvel::host
