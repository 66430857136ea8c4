#include "shared/transport/transfer_failure.h"

#include <gtest/gtest.h>

#include "tests/support/thrown.h"

namespace orvel {
namespace {

// A request that can never be sent stays unsent however often it is tried;
// every other failure may pass.
TEST(TransferFailure, OnlyARequestThatCanBeSentIsWorthTryingAgain) {
    using Kind = curl::TransferError::Kind;
    struct Case {
        Kind kind;
        DriveError error;
        bool transient;
    };
    const Case cases[] = {
        {Kind::unsendableRequest, DriveError::server(0, "why"), false},
        {Kind::notHTTP, DriveError::transport("why"), true},
        {Kind::credentialsInURL, DriveError::transport("why"), true},
        {Kind::bodyTooLarge, DriveError::transport("why"), true},
        {Kind::failed, DriveError::transport("why"), true},
    };
    for (const Case& c : cases) {
        const DriveError error = asDriveError(curl::TransferError(c.kind, "why"));
        EXPECT_EQ(error, c.error) << error.what();
        EXPECT_EQ(error.isTransient(), c.transient) << error.what();
    }
}

}  // namespace
}  // namespace orvel
