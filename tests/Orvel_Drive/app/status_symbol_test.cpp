/*
 * Checks statusSymbol, which picks the tray symbol name from the sign-in phase and the sync status
 * together. The table shows the phase deciding first: any phase other than signedIn yields the
 * slashed cloud whatever the status says. Only when signed in does the status choose among the
 * plain, upload, download, warning and slashed symbols.
 */
#include "Orvel_Drive/app/status_symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvel::app {
namespace {

// Builds a Transferring status with only the direction set; the cases differ in nothing else.
StatusCase::Transferring transferring(bool uploading) { return {Transfer{.uploading = uploading}}; }

TEST(StatusSymbol, FollowsPhaseFirstThenStatus) {
    struct Case {
        Phase phase;
        Status status;
        std::string symbol;
    };
    const std::vector<Case> cases{
        // Without an account the status does not count, whatever it says.
        {Phase::signedOut, StatusCase::UpToDate{}, "icloud.slash"},
        {Phase::signedOut, transferring(true), "icloud.slash"},
        {Phase::signingIn, StatusCase::UpToDate{}, "icloud.slash"},
        {Phase::signingIn, StatusCase::Problem{Problem::quota}, "icloud.slash"},
        {Phase::signingIn, transferring(false), "icloud.slash"},
        // Right after a sign-in the status may still say signed out.
        {Phase::signedIn, StatusCase::SignedOut{}, "icloud"},
        {Phase::signedIn, StatusCase::UpToDate{}, "icloud"},
        {Phase::signedIn, transferring(true), "icloud.and.arrow.up"},
        {Phase::signedIn, transferring(false), "icloud.and.arrow.down"},
        {Phase::signedIn, StatusCase::Problem{Problem::quota}, "exclamationmark.icloud"},
        {Phase::signedIn, StatusCase::Problem{Problem::notSignedIn}, "exclamationmark.icloud"},
        {Phase::signedIn, StatusCase::Paused{}, "icloud.slash"},
        {Phase::signedIn, StatusCase::Offline{}, "icloud.slash"},
    };
    for (const Case& c : cases) {
        // On failure the message gives the phase as its number and the status as the index of its
        // alternative in the variant.
        EXPECT_EQ(statusSymbol(c.phase, c.status), c.symbol)
            << "phase " << static_cast<int>(c.phase) << ", status " << c.status.index();
    }
}

}  // namespace
}  // namespace orvel::app
