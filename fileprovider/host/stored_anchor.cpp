#include "fileprovider/host/stored_anchor.h"

#include <system_error>

#include "common/files/atomic_file.h"
#include "common/files/private_folder.h"
#include "platform/fileprovider/file_error.h"

namespace orvel::host {

std::optional<fp::SyncAnchorData> StoredAnchor::load() const {
    try {
        return readPrivateFileIfPresent(file_);
    } catch (const std::system_error& failure) {
        throw fp::describedFileError(failure, fp::FileAccess::reading);
    }
}

void StoredAnchor::save(const fp::SyncAnchorData& anchor) const {
    try {
        createPrivateFolders(file_.parent_path());
        replaceFileAtomically(file_, anchor, 0600);
    } catch (const std::system_error& failure) {
        throw fp::fileError(failure, fp::FileAccess::writing);
    }
}

}  // namespace orvel::host
