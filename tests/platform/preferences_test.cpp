#include "platform/preferences.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "common/files/atomic_file.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

class PreferencesTest : public ::testing::Test {
protected:
    test::TempFolder root;
    std::filesystem::path folder = root / "config" / "orvel-drive";
    Preferences suite = *Preferences::suite(folder, "group.test");

    void writeRaw(std::string_view text) {
        std::filesystem::create_directories(folder);
        std::ofstream(suite.file()) << text;
    }
};

TEST_F(PreferencesTest, TypedValuesReadBackOnlyAsTheirOwnType) {
    suite.setString("text", "Мой диск / 1");
    suite.setBool("flag", true);
    suite.setDouble("seconds", 1700000000.125);
    suite.setInteger("count", -9007199254740993);
    suite.setStringList("AppleLanguages", {"az-AZ", "en"});

    Preferences reopened = *Preferences::suite(folder, "group.test");
    EXPECT_EQ(reopened.string("text"), "Мой диск / 1");
    EXPECT_EQ(reopened.boolean("flag"), true);
    EXPECT_EQ(reopened.number("seconds"), 1700000000.125);
    EXPECT_EQ(reopened.integer("count"), -9007199254740993);
    EXPECT_EQ(reopened.number("count"), -9007199254740993.0);
    EXPECT_EQ(reopened.stringList("AppleLanguages"), (std::vector<std::string>{"az-AZ", "en"}));

    EXPECT_EQ(reopened.string("flag"), std::nullopt);
    EXPECT_EQ(reopened.boolean("text"), std::nullopt);
    EXPECT_EQ(reopened.number("text"), std::nullopt);
    EXPECT_EQ(reopened.integer("seconds"), std::nullopt);
    EXPECT_EQ(reopened.stringList("text"), std::nullopt);
    EXPECT_EQ(reopened.string("missing"), std::nullopt);
    EXPECT_FALSE(reopened.contains("missing"));
}

TEST_F(PreferencesTest, ListWithAnEntryThatIsNotTextIsNoTextList) {
    writeRaw(R"({"AppleLanguages":["en",3],"single":"en"})");
    EXPECT_EQ(suite.stringList("AppleLanguages"), std::nullopt);
    EXPECT_EQ(suite.stringList("single"), std::nullopt);
}

TEST_F(PreferencesTest, RemoveDeletesOnlyThatKey) {
    suite.setString("email", "a@example.com");
    suite.setBool("paused", false);
    suite.remove("email");
    suite.remove("never-set");
    EXPECT_FALSE(suite.contains("email"));
    EXPECT_EQ(suite.boolean("paused"), false);
}

TEST_F(PreferencesTest, FilesArePrivateAndNoTemporaryFileRemains) {
    suite.setString("k", "v");
    suite.setString("k", "w");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(suite.file()), 0600u);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"group.test.json", "group.test.lock"}));
}

TEST_F(PreferencesTest, ValuesOfOtherShapesSurviveAWriteOfAnotherKey) {
    writeRaw(R"({"nested":{"a":[1,2.5,null,{"b":"c"}]},"none":null,"big":18446744073709551615})");
    suite.setString("email", "a@example.com");
    std::string written = *readFileIfPresent(suite.file());
    PreferenceEntries entries = parsePreferenceEntries(written);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries,
              parsePreferenceEntries(R"({"nested":{"a":[1,2.5,null,{"b":"c"}]},"none":null,"big":18446744073709551615,)"
                                     R"("email":"a@example.com"})"));
}

TEST_F(PreferencesTest, UnreadableContentReadsEmptyAndTheNextWriteStartsAfresh) {
    writeRaw("{not json");
    EXPECT_EQ(suite.string("email"), std::nullopt);
    suite.setString("email", "a@example.com");
    EXPECT_EQ(suite.string("email"), "a@example.com");

    writeRaw(R"(["an","array"])");
    EXPECT_EQ(suite.string("email"), std::nullopt);
}

TEST_F(PreferencesTest, FailedWriteThrowsAndLeavesNoTemporaryFile) {
    std::filesystem::create_directories(suite.file());  // the suite file's name is taken by a folder
    EXPECT_THROW(suite.setString("k", "v"), PreferencesError);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"group.test.json", "group.test.lock"}));
}

TEST(PreferencesSuiteName, NamesThatCannotNameAFileOpenNoSuite) {
    for (std::string_view name : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                  std::string_view("a/b"), std::string_view("/etc"), std::string_view("a\0b", 3)}) {
        EXPECT_EQ(Preferences::suite("/tmp/unused", name), std::nullopt) << name;
    }
    EXPECT_NE(Preferences::suite("/tmp/unused", "group.com.orvel.drive"), std::nullopt);
}

TEST(PreferencesFolder, FollowsTheConfigHomeAndIgnoresARelativeOne) {
    test::IsolatedHome home;
    EXPECT_EQ(Preferences::suite("s")->file(), home.config() / "orvel-drive" / "s.json");
    home.environment().set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(Preferences::suite("s")->file(), home.root() / "home" / ".config" / "orvel-drive" / "s.json");
}

// The application and the extension write their own keys of one suite at
// the same time; locked read-modify-write keeps every key of both.
TEST_F(PreferencesTest, TwoProcessesWritingDifferentKeysLoseNone) {
    constexpr int writes = 100;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "extension." : "application.";
    bool failed = false;
    for (int i = 0; i < writes; ++i) {
        try {
            suite.setInteger(who + std::to_string(i), i);
        } catch (const PreferencesError&) {
            failed = true;
        }
    }
    if (child == 0) ::_exit(failed ? 1 : 0);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(failed);
    PreferenceEntries entries = parsePreferenceEntries(*readFileIfPresent(suite.file()));
    EXPECT_EQ(entries.size(), 2u * writes);
    for (int i = 0; i < writes; ++i) {
        EXPECT_EQ(suite.integer("extension." + std::to_string(i)), i);
        EXPECT_EQ(suite.integer("application." + std::to_string(i)), i);
    }
}

}  // namespace
}  // namespace orvel
