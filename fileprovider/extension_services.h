#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/time/clock.h"
#include "core/api/drive_api.h"
#include "core/index/index_store.h"
#include "fileprovider/error_mapping.h"
#include "fileprovider/transfers.h"
#include "platform/fileprovider/domain.h"
#include "platform/fileprovider/domain_manager.h"
#include "platform/fileprovider/domain_registry.h"
#include "shared/status/shared_state.h"

namespace orvel {

// Everything the extension's operations and enumerators work with, built
// once for the extension's lifetime and never changed. Tests build it from
// fakes; `FileProviderExtension::make` builds the real one.
struct ExtensionServices {
    fp::Domain domain;
    DriveAPI api;
    std::shared_ptr<IndexStore> store;
    std::shared_ptr<const Transfers> transfers;
    ErrorMapping errors;
    SharedState status;
    // Where the domain is registered; none when the program has no registry
    // (then there is no domain manager either).
    std::shared_ptr<const fp::DomainRegistry> registry;
    // The program's private per-user folder, for files the extension writes
    // when the domain has no manager; never the shared system temporary folder.
    std::filesystem::path fallbackTemporaryFolder;
    Clock clock = systemNow;
    // The name of this computer as users know it, for conflict copies.
    std::string computerName = "Mac";
    // The label of a conflict copy, in the user's language.
    std::string conflictLabel;
    // The IANA time zone of this computer, for the time in conflict copies.
    std::string timeZone = "UTC";
    bool supportsEviction = fp::platformSupportsEviction();

    // The manager of the domain; none when the program has no registry or the
    // domain is not registered.
    [[nodiscard]] std::optional<fp::DomainManager> manager() const;

    // The folder for files the extension hands over or writes for a moment:
    // the domain's private temporary folder (0700), or the fallback folder
    // when there is no manager. Throws fp::Error when it cannot be made.
    [[nodiscard]] std::filesystem::path temporaryFolder() const;
};

}  // namespace orvel
