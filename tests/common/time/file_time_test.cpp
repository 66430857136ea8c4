/*
 * Checks conversion between timespec file times and Date instants. dateOf turns a timespec into a
 * Date, fileTimeOf turns it back, and secondsSince1970 gives the Date as a double.
 */
#include "common/time/file_time.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FileTime, AFileTimeAndItsInstantMeetAgain) {
    struct Case {
        timespec time;
        double seconds;
    };
    // {-2, 750'000'000} adds 0.75 s to -2 s, giving -1.25; nanoseconds are always added forward,
    // even to a negative tv_sec.
    const Case cases[] = {
        {{0, 0}, 0.0},
        {{1'709'647'629, 500'000'000}, 1'709'647'629.5},
        {{-2, 750'000'000}, -1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_DOUBLE_EQ(secondsSince1970(dateOf(c.time)), c.seconds);
        const timespec back = fileTimeOf(dateOf(c.time));
        EXPECT_EQ(back.tv_sec, c.time.tv_sec);
        // Nanoseconds may drift by up to a microsecond through the double.
        EXPECT_NEAR(static_cast<double>(back.tv_nsec), static_cast<double>(c.time.tv_nsec), 1000.0);
    }
    // A fraction that rounds up to a whole second carries over.
    const timespec carried = fileTimeOf(Date(std::chrono::duration<double>(9.9999999999)));
    // 9.9999999999 s must give 10 s and 0 ns, not tv_nsec equal to a full second.
    EXPECT_EQ(carried.tv_sec, 10);
    EXPECT_EQ(carried.tv_nsec, 0);
}

}  // namespace
}  // namespace orvel
