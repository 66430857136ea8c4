#include "platform/fileprovider/file_error.h"

namespace orvel::fp {

Error fileError(const std::system_error& failure, FileAccess access) {
    const std::error_code& code = failure.code();
    const bool isErrno = code.category() == std::generic_category() || code.category() == std::system_category();
    return Error::fromErrno(isErrno ? code.value() : 0, access);
}

}  // namespace orvel::fp
