#include "shared/status/shared_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

class SharedStateTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    Preferences suite = *Preferences::suite(folder.path(), "group.test");
    SharedState state{suite};

    void writeRaw(std::string_view json) { std::ofstream(suite.file()) << json; }
};

TEST_F(SharedStateTest, LastSyncAtRoundTripsAndNoneRemovesTheKey) {
    Date instant{std::chrono::duration<double>(1700000000.123456)};
    state.setLastSyncAt(instant);
    EXPECT_EQ(SharedState(suite).lastSyncAt(), instant);
    EXPECT_EQ(suite.number("lastSyncAt"), 1700000000.123456);

    state.setLastSyncAt(std::nullopt);
    EXPECT_FALSE(suite.contains("lastSyncAt"));
    EXPECT_EQ(state.lastSyncAt(), std::nullopt);

    state.setLastSyncAt(Date(std::chrono::duration<double>(std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(suite.contains("lastSyncAt"));
}

TEST_F(SharedStateTest, MarkSyncedRecordsTheTimeAndClearsTheProblem) {
    state.setProblem(Problem::quota);
    state.setEmail("a@b.c");
    const Date now{std::chrono::duration<double>(1700000123.5)};
    state.markSynced(now);
    EXPECT_EQ(state.lastSyncAt(), now);
    EXPECT_FALSE(suite.contains("problem"));
    EXPECT_EQ(state.email(), "a@b.c");

    // Without a suite there is nothing to write and nothing fails.
    SharedState(std::nullopt).markSynced(now);
}

TEST_F(SharedStateTest, LastSyncAtReadsOnlyFiniteNumbers) {
    struct Case {
        std::string_view stored;
        std::optional<double> seconds;
    } cases[] = {
        {R"({"lastSyncAt":1700000000})", 1700000000.0},   {R"({"lastSyncAt":-1.5})", -1.5},
        {R"({"lastSyncAt":"1700000000"})", std::nullopt}, {R"({"lastSyncAt":null})", std::nullopt},
        {R"({"lastSyncAt":true})", std::nullopt},         {R"({"lastSyncAt":1e999})", std::nullopt},
    };
    for (const Case& c : cases) {
        writeRaw(c.stored);
        auto read = state.lastSyncAt();
        ASSERT_EQ(read.has_value(), c.seconds.has_value()) << c.stored;
        if (read) {
            EXPECT_EQ(secondsSince1970(*read), *c.seconds) << c.stored;
        }
    }
}

TEST_F(SharedStateTest, ProblemReadsOnlyExactRawValues) {
    for (Problem problem : allProblems) {
        state.setProblem(problem);
        EXPECT_EQ(state.problem(), problem);
        EXPECT_EQ(suite.string("problem"), rawValue(problem));
    }
    for (std::string_view text : {"CrossSpace", "crossspace", " crossSpace", "", "quota "}) {
        suite.setString("problem", text);
        EXPECT_EQ(state.problem(), std::nullopt) << text;
    }
    suite.setString("problem", "crossSpace");
    EXPECT_EQ(state.problem(), Problem::crossSpace);
    state.setProblem(std::nullopt);
    EXPECT_FALSE(suite.contains("problem"));
}

TEST_F(SharedStateTest, PausedIsFalseUnlessABooleanSaysOtherwise) {
    EXPECT_FALSE(state.paused());
    state.setPaused(true);
    EXPECT_TRUE(state.paused());
    suite.setString("paused", "true");
    EXPECT_FALSE(state.paused());
}

TEST_F(SharedStateTest, EmailAndClientIDsUseTheirExactKeys) {
    state.setEmail("user@example.com");
    EXPECT_EQ(state.email(), "user@example.com");
    state.setEmail(std::nullopt);
    EXPECT_EQ(state.email(), std::nullopt);

    suite.setString("client:https://drive.example.com/", "client-1");
    EXPECT_EQ(state.clientID("https://drive.example.com/"), "client-1");
    EXPECT_EQ(state.clientID("https://drive.example.com"), std::nullopt);
    EXPECT_EQ(state.clientID(" https://drive.example.com/"), std::nullopt);

    state.setClientID("http://localhost:8080", "client-2");
    EXPECT_EQ(suite.string("client:http://localhost:8080"), "client-2");
    state.setClientID("http://localhost:8080", std::nullopt);
    EXPECT_FALSE(suite.contains("client:http://localhost:8080"));
}

TEST_F(SharedStateTest, ResetClearsSyncStatusButKeepsAccount) {
    state.setPaused(true);
    state.setLastSyncAt(Date(std::chrono::duration<double>(10.0)));
    state.setProblem(Problem::quota);
    state.setEmail("user@example.com");
    state.setClientID("https://drive.example.com/", "client-1");

    state.reset();

    EXPECT_FALSE(state.paused());
    EXPECT_EQ(suite.boolean("paused"), false);
    EXPECT_EQ(state.lastSyncAt(), std::nullopt);
    EXPECT_EQ(state.problem(), std::nullopt);
    EXPECT_EQ(state.email(), "user@example.com");
    EXPECT_EQ(state.clientID("https://drive.example.com/"), "client-1");
}

TEST_F(SharedStateTest, FailedWritesAreDropped) {
    std::filesystem::create_directories(suite.file());  // the suite file cannot be replaced
    EXPECT_NO_THROW(state.setProblem(Problem::offline));
    EXPECT_NO_THROW(state.reset());
    EXPECT_EQ(state.problem(), std::nullopt);
}

TEST_F(SharedStateTest, SetPausedSaysWhetherTheFlagWasWritten) {
    EXPECT_TRUE(state.setPaused(true));
    std::filesystem::remove(suite.file());
    std::filesystem::create_directories(suite.file());
    EXPECT_FALSE(state.setPaused(false));
    EXPECT_FALSE(SharedState(std::nullopt).setPaused(true));
}

TEST(SharedStateWithoutSuite, ReadsNothingAndWritesNothing) {
    test::IsolatedHome home;
    test::TempFolder bundleFolder;
    std::ofstream(bundleFolder / "Info.json") << R"({"OrvelAppGroup":""})";
    for (const SharedState& state : {SharedState(std::nullopt), SharedState(Bundle::load(bundleFolder.path()))}) {
        state.setProblem(Problem::quota);
        state.setPaused(true);
        state.setEmail("user@example.com");
        EXPECT_EQ(state.problem(), std::nullopt);
        EXPECT_FALSE(state.paused());
        EXPECT_EQ(state.email(), std::nullopt);
    }
    EXPECT_FALSE(std::filesystem::exists(home.config()));
}

// The two programs each open the suite named by the group of the bundle
// they share and see each other's writes at the next read.
TEST(SharedStateAcrossPrograms, OneSeesTheOthersWrites) {
    test::IsolatedHome home;
    test::TempFolder bundleFolder;
    std::ofstream(bundleFolder / "Info.json") << R"({"OrvelAppGroup":"group.com.orvel.drive"})";
    SharedState application(Bundle::load(bundleFolder.path()));
    SharedState extension(Bundle::load(bundleFolder.path()));

    extension.setProblem(Problem::offline);
    application.setPaused(true);
    EXPECT_EQ(application.problem(), Problem::offline);
    EXPECT_TRUE(extension.paused());
    EXPECT_TRUE(std::filesystem::exists(home.config() / "orvel-drive" / "group.com.orvel.drive.json"));
}

}  // namespace
}  // namespace orvel
