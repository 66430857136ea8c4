/*
 * Turns a std::system_error from file helpers into an fp::Error chosen by its errno value,
 * optionally keeping the failure's text as the description.
 */
#include "platform/fileprovider/file_error.h"

namespace orvel::fp {

Error fileError(const std::system_error& failure, FileAccess access) {
    const std::error_code& code = failure.code();
    // Only the generic and system categories carry errno values. Any other category is mapped as
    // 0, which fromErrno turns into the unknown read or write error.
    const bool isErrno = code.category() == std::generic_category() || code.category() == std::system_category();
    return Error::fromErrno(isErrno ? code.value() : 0, access);
}

Error describedFileError(const std::system_error& failure, FileAccess access) {
    const Error mapped = fileError(failure, access);
    // Keeps the mapped domain and code and adds only the failure's text.
    return Error(mapped.domain(), mapped.code(), failure.what());
}

}  // namespace orvel::fp
