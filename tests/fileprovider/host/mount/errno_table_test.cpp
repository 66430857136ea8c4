/*
 * Feeds host::errnoOf one error per known code in each of the two domains, fp::FileProviderCode
 * and fp::CocoaCode, and checks the errno it gives. The last cases show that a code known in one
 * domain but raised in the other, or unknown in both, falls to EIO, as does cannotSynchronize even
 * when it carries a message.
 */
#include "fileprovider/host/mount/errno_table.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(ErrnoTable, GivesEachExtensionErrorTheErrnoAProgramCanActOn) {
    using fp::Error;
    namespace Provider = fp::FileProviderCode;
    namespace Cocoa = fp::CocoaCode;
    const struct {
        Error error;
        int expected;
    } cases[] = {
        {Error::fileProvider(Provider::noSuchItem), ENOENT},
        {Error::fileProvider(Provider::notAuthenticated), EACCES},
        {Error::fileProvider(Provider::insufficientQuota), EDQUOT},
        {Error::fileProvider(Provider::directoryNotEmpty), ENOTEMPTY},
        {Error::fileProvider(Provider::deletionRejected), EBUSY},
        {Error::fileProvider(Provider::serverUnreachable), EIO},
        {Error::fileProvider(Provider::cannotSynchronize, "text of the problem"), EIO},
        {Error::cocoa(Cocoa::fileWriteNoPermission), EACCES},
        {Error::cocoa(Cocoa::fileWriteInvalidFileName), EINVAL},
        {Error::cocoa(Cocoa::fileWriteFileExists), EEXIST},
        {Error::cocoa(Cocoa::fileWriteOutOfSpace), ENOSPC},
        {Error::cocoa(Cocoa::featureUnsupported), ENOTSUP},
        {Error::cocoa(Cocoa::userCancelled), ECANCELED},
        // The same code in the other domain is another error.
        {Error::cocoa(-1005), EIO},
        {Error::fileProvider(260), EIO},
        {Error::fileProvider(-4242), EIO},
    };
    // what() is streamed into the failure message so a mismatch names the error that caused it.
    for (const auto& item : cases) {
        EXPECT_EQ(host::errnoOf(item.error), item.expected) << item.error.what();
    }
}

}  // namespace
}  // namespace orvel::test
