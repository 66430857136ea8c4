/*
 * Resolves the domain's manager through the optional registry and picks the folder for temporary
 * files, falling back to the private folder when no manager exists.
 */
#include "fileprovider/extension_services.h"

#include "common/files/private_folder.h"
#include "platform/fileprovider/file_error.h"

namespace orvel {

std::optional<fp::DomainManager> ExtensionServices::manager() const {
    if (!registry) return std::nullopt;
    return registry->manager(domain);
}

std::filesystem::path ExtensionServices::temporaryFolder() const {
    if (auto domainManager = manager()) return domainManager->temporaryDirectoryURL();
    // Runs on every call without a manager; a filesystem failure becomes a platform write error.
    try {
        createPrivateFolders(fallbackTemporaryFolder);
    } catch (const std::system_error& error) {
        throw fp::fileError(error, fp::FileAccess::writing);
    }
    return fallbackTemporaryFolder;
}

}  // namespace orvel
