/*
 * Tests the Error type: how errno values from local file calls become NSCocoaErrorDomain codes
 * that depend on whether the failed access was a read or a write, and how errors compare and
 * describe themselves.
 */
#include "platform/fileprovider/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace orvel::fp {
namespace {

TEST(FileProviderError, LocalFailuresBecomeCocoaErrorsByErrnoAndAccess) {
    struct Case {
        int error;
        int reading;
        int writing;
    };
    // Read and write may map one errno differently: EACCES gives fileReadNoPermission on read but
    // fileWriteNoPermission on write, ENAMETOOLONG has a specific code only for writes, and EIO
    // falls to the generic unknown code of each access.
    const Case cases[] = {
        {ENOENT, CocoaCode::fileReadNoSuchFile, CocoaCode::fileReadNoSuchFile},
        {EACCES, CocoaCode::fileReadNoPermission, CocoaCode::fileWriteNoPermission},
        {EPERM, CocoaCode::fileReadNoPermission, CocoaCode::fileWriteNoPermission},
        {ENOSPC, CocoaCode::fileWriteOutOfSpace, CocoaCode::fileWriteOutOfSpace},
        {EROFS, CocoaCode::fileWriteVolumeReadOnly, CocoaCode::fileWriteVolumeReadOnly},
        {EEXIST, CocoaCode::fileWriteFileExists, CocoaCode::fileWriteFileExists},
        {ENAMETOOLONG, CocoaCode::fileReadUnknown, CocoaCode::fileWriteInvalidFileName},
        {EIO, CocoaCode::fileReadUnknown, CocoaCode::fileWriteUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Error::fromErrno(c.error, FileAccess::reading), Error::cocoa(c.reading));
        EXPECT_EQ(Error::fromErrno(c.error, FileAccess::writing), Error::cocoa(c.writing));
    }
}

TEST(FileProviderError, ComparesByDomainCodeAndDescriptionAndNeverShowsTheDescription) {
    const Error quota = Error::fileProvider(FileProviderCode::insufficientQuota, "Хранилище заполнено");
    EXPECT_EQ(quota.domainName(), "NSFileProviderErrorDomain");
    // what() carries only the domain and numeric code, never the Russian description, so the text
    // cannot leak into logs built from what().
    EXPECT_STREQ(quota.what(), "NSFileProviderErrorDomain -1003");
    EXPECT_TRUE(quota.isFileProvider(FileProviderCode::insufficientQuota));
    EXPECT_FALSE(quota.isCocoa(FileProviderCode::insufficientQuota));
    // Same domain and code but one with a description compare unequal, so the description takes
    // part in equality.
    EXPECT_NE(quota, Error::fileProvider(FileProviderCode::insufficientQuota));
    // A shared number in different domains is never equal.
    EXPECT_NE(Error::cocoa(-1003), Error::fileProvider(-1003));
    EXPECT_EQ(Error::cocoa(CocoaCode::userCancelled).domainName(), "NSCocoaErrorDomain");
}

}  // namespace
}  // namespace orvel::fp
