/*
 * Loads and saves the anchor file through the platform's state-file helpers. Saving first creates
 * the private parent folders and turns a failure there into an fp::Error for writing.
 */
#include "fileprovider/host/stored_anchor.h"

#include <system_error>

#include "common/files/private_folder.h"
#include "platform/fileprovider/file_error.h"
#include "platform/fileprovider/state_file.h"

namespace orvel::host {

std::optional<fp::SyncAnchorData> StoredAnchor::load() const { return fp::readStateFile(file_); }

void StoredAnchor::save(const fp::SyncAnchorData& anchor) const {
    try {
        createPrivateFolders(file_.parent_path());
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
    fp::writeStateFile(file_, anchor);
}

}  // namespace orvel::host
