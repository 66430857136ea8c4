/*
 * Checks how ErrorMapping turns a thrown error into a file-provider error and which Problem, if
 * any, it records in the shared state. The fixture writes an English localization bundle into a
 * temporary folder, so mapped errors carry known texts. map throws nothing itself: it wraps the
 * error in an exception_ptr, the form fileProviderError takes. The tests cover service errors,
 * errors the system already knows, cancellation, a keychain failure, and anything else, including
 * a thrown non-exception value.
 */
#include "fileprovider/error_mapping.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "shared/keychain/keychain_error.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

using fp::CocoaCode::fileWriteInvalidFileName;
using fp::CocoaCode::fileWriteNoPermission;
using fp::FileProviderCode::cannotSynchronize;
using fp::FileProviderCode::insufficientQuota;
using fp::FileProviderCode::noSuchItem;
using fp::FileProviderCode::notAuthenticated;
using fp::FileProviderCode::serverUnreachable;

class ErrorMappingTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    Preferences suite = *Preferences::suite(folder.path(), "group.test");
    SharedState state{suite};
    ErrorMapping mapping{state, texts()};

    // One text for each problem key. The service-error cases expect these exact strings on the
    // errors they build with makeError.
    LocalizationTable texts() {
        std::filesystem::create_directories(folder / "bundle" / "localization");
        std::ofstream(folder / "bundle" / "localization" / "en.json")
            << R"({"problem.quota":"Storage is full","problem.other":"Something went wrong",)"
               R"("problem.planRequired":"Needs a plan","problem.tooLarge":"Too large",)"
               R"("problem.crossSpace":"Other space"})";
        return LocalizationTable::load(Bundle::load(folder / "bundle"), "en");
    }

    template <typename Error>
    fp::Error map(Error error) {
        return mapping.fileProviderError(std::make_exception_ptr(std::move(error)));
    }
};

TEST_F(ErrorMappingTest, ServiceErrorsMapAndRecordTheirProblem) {
    struct Case {
        const char* name;
        DriveError error;
        fp::Error mapped;
        Problem problem;
    };
    // Status 503 and 500 map to serverUnreachable, while 429 and 0 map to cannotSynchronize with
    // the "other" text. A transport failure alone records offline.
    const Case cases[] = {
        {"quota", DriveError::quotaExceeded(std::nullopt, std::nullopt),
         makeError(insufficientQuota, "Storage is full"), Problem::quota},
        {"server 503", DriveError::server(503, "busy", "down"), fp::Error::fileProvider(serverUnreachable),
         Problem::other},
        {"server 500", DriveError::server(500), fp::Error::fileProvider(serverUnreachable), Problem::other},
        {"server 429", DriveError::server(429), makeError(cannotSynchronize, "Something went wrong"), Problem::other},
        // A request that could not be sent: no answer, and none to wait for.
        {"server 0", DriveError::server(0, "request method cannot be sent"),
         makeError(cannotSynchronize, "Something went wrong"), Problem::other},
        {"transport", DriveError::transport("offline"), fp::Error::fileProvider(serverUnreachable), Problem::offline},
        {"not signed in", DriveError::notSignedIn(), fp::Error::fileProvider(notAuthenticated), Problem::notSignedIn},
        {"plan required", DriveError::planRequired(), makeError(cannotSynchronize, "Needs a plan"),
         Problem::planRequired},
        {"too large", DriveError::tooLarge(), makeError(cannotSynchronize, "Too large"), Problem::tooLarge},
        {"not found", DriveError::notFound(), fp::Error::fileProvider(noSuchItem), Problem::other},
        {"read only", DriveError::readOnly(), fp::Error::cocoa(fileWriteNoPermission), Problem::readOnly},
        {"bad parent", DriveError::badParent(), makeError(cannotSynchronize, "Other space"), Problem::crossSpace},
        {"bad name", DriveError::badName(), fp::Error::cocoa(fileWriteInvalidFileName), Problem::other},
        {"not uploaded", DriveError::notUploaded(), fp::Error::fileProvider(serverUnreachable), Problem::other},
        {"drive off", DriveError::driveOff(), fp::Error::fileProvider(serverUnreachable), Problem::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The problem is cleared before each case, so the problem checked afterwards comes from
        // that case alone.
        state.setProblem(std::nullopt);
        EXPECT_EQ(map(c.error), c.mapped);
        EXPECT_EQ(state.problem(), c.problem);
    }
}

TEST_F(ErrorMappingTest, ErrorsTheSystemKnowsPassUnchangedAndRecordNothing) {
    // Quota is preset; finding it unchanged at the end shows that passing known errors records
    // nothing.
    state.setProblem(Problem::quota);
    const fp::Error known[] = {
        fp::Error::cocoa(fp::CocoaCode::userCancelled),
        fp::Error::cocoa(fp::CocoaCode::fileReadNoSuchFile),
        fp::Error::fileProvider(noSuchItem),
        fp::Error::fileProvider(fp::FileProviderCode::syncAnchorExpired),
    };
    for (const fp::Error& error : known) {
        SCOPED_TRACE(error.what());
        // Each known error comes back equal to the one thrown.
        EXPECT_EQ(map(error), error);
    }
    EXPECT_EQ(state.problem(), Problem::quota);
}

TEST_F(ErrorMappingTest, CancellationIsNeverOffline) {
    // Cancellation maps to userCancelled and records no problem at all, not offline.
    EXPECT_EQ(map(Cancelled()), fp::Error::cocoa(fp::CocoaCode::userCancelled));
    EXPECT_EQ(state.problem(), std::nullopt);
}

TEST_F(ErrorMappingTest, KeychainFailureIsRetriedLaterButRecorded) {
    // A keychain failure maps to serverUnreachable and records other.
    EXPECT_EQ(map(KeychainError(-25308)), fp::Error::fileProvider(serverUnreachable));
    EXPECT_EQ(state.problem(), Problem::other);
}

TEST_F(ErrorMappingTest, AnythingElseIsUnreachableAndRecordsNothing) {
    EXPECT_EQ(map(std::runtime_error("lock failed")), fp::Error::fileProvider(serverUnreachable));
    // Even a thrown int maps to serverUnreachable, and the problem stays empty.
    EXPECT_EQ(mapping.fileProviderError(std::make_exception_ptr(42)), fp::Error::fileProvider(serverUnreachable));
    EXPECT_EQ(state.problem(), std::nullopt);
}

}  // namespace
}  // namespace orvel
