/*
 * Builds Error values and maps errno values of failed local file operations to Cocoa codes. The
 * constructor fixes the "<domain> <code>" summary once, so what() never includes the description.
 */
#include "platform/fileprovider/error.h"

#include <cerrno>

namespace orvel::fp {

Error::Error(Domain domain, int code, std::optional<std::string> localizedDescription)
    : domain_(domain), code_(code), localizedDescription_(std::move(localizedDescription)) {
    // For example, the Cocoa error 260 gets "NSCocoaErrorDomain 260". what() hands out this
    // string's buffer, which stays valid as long as the Error lives.
    summary_ = std::string(domainName()) + " " + std::to_string(code_);
}

std::string_view Error::domainName() const noexcept {
    // The enum has only two values, so anything but fileProvider names the Cocoa domain.
    return domain_ == Domain::fileProvider ? fileProviderDomainName : cocoaDomainName;
}

Error Error::fromErrno(int error, FileAccess access) {
    const bool writing = access == FileAccess::writing;
    switch (error) {
        case ENOENT: return cocoa(CocoaCode::fileReadNoSuchFile);
        case EACCES:
        case EPERM: return cocoa(writing ? CocoaCode::fileWriteNoPermission : CocoaCode::fileReadNoPermission);
        case ENOSPC:
        case EDQUOT: return cocoa(CocoaCode::fileWriteOutOfSpace);
        case EROFS: return cocoa(CocoaCode::fileWriteVolumeReadOnly);
        case EEXIST: return cocoa(CocoaCode::fileWriteFileExists);
        case ENAMETOOLONG:
        // These two count as a file-name error only when writing; on reading they fall through to
        // 256.
        case EINVAL:
            if (writing) return cocoa(CocoaCode::fileWriteInvalidFileName);
            break;
        default: break;
    }
    // Any other errno, including the 0 that fileError passes for non-errno categories, gives the
    // access's generic code: 256 reading, 512 writing.
    return cocoa(writing ? CocoaCode::fileWriteUnknown : CocoaCode::fileReadUnknown);
}

}  // namespace orvel::fp
