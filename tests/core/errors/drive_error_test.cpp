/*
 * Tests how DriveError::from turns an HTTP status and a response body into an error case, which
 * cases count as transient, how equality works, and what the error text shows. Each mapping row
 * gives a status, a raw body and the error expected from it.
 */
#include <gtest/gtest.h>

#include "core/errors/drive_error.h"

namespace orvel {
namespace {

struct StatusCase {
    int status;
    std::string_view body;
    DriveError expected;
};

// Error codes are matched case-sensitively, so "Bad_Name" falls through to a server error that
// keeps the code. A body that is empty, is not a JSON object, or has a mistyped key yields a bare
// server error. A 401 is always not signed in, and a 403 is read-only unless the code is
// `plan_required`. For 507, "10" is read as 10, 20.9 as 20, and null or missing values as nullopt.
TEST(DriveError, MapsStatusAndCodeToCases) {
    const StatusCase cases[] = {
        {400, R"({"error":"bad_parent"})", DriveError::badParent()},
        {400, R"({"error":"bad_name"})", DriveError::badName()},
        {400, R"({"error":"Bad_Name"})", DriveError::server(400, "Bad_Name")},
        // A huge number under a key the client does not read spoils nothing.
        {400, R"({"error":"bad_name","trace":123456789012345678901234567890})", DriveError::badName()},
        {400, "", DriveError::server(400)},
        {401, R"({"error":"plan_required"})", DriveError::notSignedIn()},
        {403, "", DriveError::readOnly()},
        {403, R"({"error":"plan_required"})", DriveError::planRequired()},
        {403, R"({"error":"other"})", DriveError::readOnly()},
        {404, "not json", DriveError::notFound()},
        {409, R"({"error":"not_uploaded"})", DriveError::notUploaded()},
        // One mistyped key discards the whole body.
        {409, R"({"error":5,"message":"m"})", DriveError::server(409)},
        {413, "", DriveError::tooLarge()},
        {503, R"({"error":"drive_off"})", DriveError::driveOff()},
        {503, R"({"error":"busy","message":"later"})", DriveError::server(503, "busy", "later")},
        {507, R"({"used":"10","quota":20.9})", DriveError::quotaExceeded(10, 20)},
        {507, "", DriveError::quotaExceeded(std::nullopt, std::nullopt)},
        {507, R"({"used":null})", DriveError::quotaExceeded(std::nullopt, std::nullopt)},
        {500, R"({"error":"e","message":"m","extra":1})", DriveError::server(500, "e", "m")},
        {302, "", DriveError::server(302)},
        {200, "{}", DriveError::server(200)},
        {418, "[1,2]", DriveError::server(418)},
    };
    for (const auto& [status, body, expected] : cases) {
        EXPECT_EQ(DriveError::from(status, body), expected) << status << " " << body;
    }
}

// Server errors 429 and 503, transport errors and notUploaded are transient; status 499, status 0,
// driveOff and quotaExceeded are not.
TEST(DriveError, TransientCases) {
    EXPECT_TRUE(DriveError::server(429).isTransient());
    EXPECT_TRUE(DriveError::server(503).isTransient());
    EXPECT_TRUE(DriveError::transport("offline").isTransient());
    EXPECT_TRUE(DriveError::notUploaded().isTransient());
    EXPECT_FALSE(DriveError::server(499).isTransient());
    EXPECT_FALSE(DriveError::server(0).isTransient());
    EXPECT_FALSE(DriveError::driveOff().isTransient());
    EXPECT_FALSE(DriveError::quotaExceeded(1, 2).isTransient());
}

TEST(DriveError, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(DriveError::server(500, "a"), DriveError::server(500, "a"));
    EXPECT_NE(DriveError::server(500, "a"), DriveError::server(500));
    // A missing quota value and a zero quota value are different payloads.
    EXPECT_NE(DriveError::quotaExceeded(1, std::nullopt), DriveError::quotaExceeded(1, 0));
    EXPECT_NE(DriveError::notFound(), DriveError::readOnly());
}

TEST(DriveError, TextNeverCarriesTheServerMessage) {
    auto error = DriveError::from(500, R"({"error":"boom","message":"secret detail"})");
    // The text keeps the status and the error code but drops `message`.
    EXPECT_EQ(std::string(error.what()), "server error 500 (boom)");
}

}  // namespace
}  // namespace orvel
