#pragma once

#include <filesystem>
#include <optional>

#include "platform/fileprovider/domain_folder.h"
#include "platform/fileprovider/enumeration.h"

namespace orvel::host {

// The working set's sync anchor that the `changes` command reached last,
// kept in a file of the domain's folder (it goes when the domain is removed).
// Failures throw fp::Error from their errno.
class StoredAnchor {
public:
    explicit StoredAnchor(std::filesystem::path file) : file_(std::move(file)) {}

    // <domain folder>/host/anchor.
    [[nodiscard]] static StoredAnchor of(const fp::DomainFolder& folder) {
        return StoredAnchor(folder.path() / "host" / "anchor");
    }

    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }

    // None when nothing was stored yet.
    [[nodiscard]] std::optional<fp::SyncAnchorData> load() const;
    // Replaces the stored anchor atomically: file 0600, its folder 0700.
    void save(const fp::SyncAnchorData& anchor) const;

private:
    std::filesystem::path file_;
};

}  // namespace orvel::host
