#include "fileprovider/host/mount/errno_table.h"

#include <array>

namespace orvel::host {
namespace {

struct Row {
    fp::Error::Domain domain;
    int code;
    int errorNumber;
};

using enum fp::Error::Domain;
namespace Provider = fp::FileProviderCode;
namespace Cocoa = fp::CocoaCode;

// What a program sees for each error. The account's quota is EDQUOT (the
// disk itself is not full); an unreachable or refusing service is EIO, as
// for any device that failed; a cancelled call is ECANCELED.
constexpr std::array table{
    Row{fileProvider, Provider::notAuthenticated, EACCES},
    Row{fileProvider, Provider::syncAnchorExpired, EIO},
    Row{fileProvider, Provider::insufficientQuota, EDQUOT},
    Row{fileProvider, Provider::serverUnreachable, EIO},
    Row{fileProvider, Provider::noSuchItem, ENOENT},
    Row{fileProvider, Provider::deletionRejected, EBUSY},
    Row{fileProvider, Provider::directoryNotEmpty, ENOTEMPTY},
    Row{fileProvider, Provider::cannotSynchronize, EIO},
    Row{fileProvider, Provider::providerDomainNotFound, ENODEV},
    Row{cocoa, Cocoa::fileReadUnknown, EIO},
    Row{cocoa, Cocoa::fileReadNoPermission, EACCES},
    Row{cocoa, Cocoa::fileReadNoSuchFile, ENOENT},
    Row{cocoa, Cocoa::fileWriteUnknown, EIO},
    Row{cocoa, Cocoa::fileWriteNoPermission, EACCES},
    Row{cocoa, Cocoa::fileWriteInvalidFileName, EINVAL},
    Row{cocoa, Cocoa::fileWriteFileExists, EEXIST},
    Row{cocoa, Cocoa::fileWriteOutOfSpace, ENOSPC},
    Row{cocoa, Cocoa::fileWriteVolumeReadOnly, EROFS},
    Row{cocoa, Cocoa::userCancelled, ECANCELED},
    // Symbolic links and the desktop's bookkeeping files.
    Row{cocoa, Cocoa::featureUnsupported, ENOTSUP},
};

}  // namespace

int errnoOf(const fp::Error& error) {
    for (const Row& row : table) {
        if (row.domain == error.domain() && row.code == error.code()) return row.errorNumber;
    }
    return EIO;
}

}  // namespace orvel::host
