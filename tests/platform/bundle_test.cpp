/*
 * Tests Bundle, which reads an Info.json dictionary from a folder: lookups that return a value
 * only for the matching JSON type, the app version with its "0" fallback, tolerance of missing or
 * malformed files, and locating the bundle folder from an executable's path. Each test writes
 * Info.json into a fresh temporary folder and loads it.
 */
#include "platform/bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

class BundleTest : public ::testing::Test {
protected:
    test::TempFolder folder;

    Bundle bundleWithInfo(std::string_view json) {
        // The temporary stream is closed at the end of the statement, which flushes the text
        // before `load` reads it.
        std::ofstream(folder / "Info.json") << json;
        return Bundle::load(folder.path());
    }
};

TEST_F(BundleTest, LookupsAreTyped) {
    // One key of each JSON type, so each typed getter can be checked against values of the wrong
    // type.
    Bundle bundle = bundleWithInfo(R"({"text":"a","flag":true,"count":3,"ratio":0.5,"list":["x"],"none":null})");
    EXPECT_EQ(bundle.string("text"), "a");
    EXPECT_EQ(bundle.boolean("flag"), true);
    EXPECT_EQ(bundle.number("count"), 3.0);
    EXPECT_EQ(bundle.number("ratio"), 0.5);
    // `string` gives nullopt for every non-string value, for null, and for an absent key.
    for (std::string_view key : {"flag", "count", "list", "none", "missing"}) {
        EXPECT_EQ(bundle.string(key), std::nullopt) << key;
    }
    EXPECT_EQ(bundle.boolean("text"), std::nullopt);
    EXPECT_EQ(bundle.number("text"), std::nullopt);
    EXPECT_TRUE(bundle.contains("list"));
    EXPECT_FALSE(bundle.contains("missing"));
    // The resource path is the folder joined with the relative name; the file need not exist.
    EXPECT_EQ(bundle.resource("localization/en.json"), folder / "localization/en.json");
}

TEST_F(BundleTest, AppVersionIsTheShortVersionTextOrZero) {
    struct Case {
        std::string_view info;
        std::string_view version;
    } cases[] = {
        {R"({"CFBundleShortVersionString":"2.4.1"})", "2.4.1"},
        {R"({"CFBundleShortVersionString":""})", ""},
        {R"({"CFBundleShortVersionString":2.4})", "0"},
        {R"({"CFBundleVersion":"17"})", "0"},
        {R"({})", "0"},
    };
    // Only a string value of the short version key counts, even an empty one; a number, another
    // key, or no key gives "0".
    for (const Case& c : cases) EXPECT_EQ(bundleWithInfo(c.info).appVersion(), c.version) << c.info;
}

TEST_F(BundleTest, MissingOrMalformedInformationGivesAnEmptyDictionary) {
    EXPECT_FALSE(Bundle::load(folder.path()).contains("CFBundleIdentifier"));
    // Empty, truncated, array and bare-string files all load as an empty dictionary, so identifier
    // is empty and version is "0".
    for (std::string_view info : {"", "{\"CFBundleIdentifier\":", "[\"CFBundleIdentifier\"]", "\"text\""}) {
        Bundle bundle = bundleWithInfo(info);
        EXPECT_EQ(bundle.identifier(), "") << info;
        EXPECT_EQ(bundle.appVersion(), "0") << info;
    }
}

TEST_F(BundleTest, ProgramFindsItsBundleBesideItOrInTheSharedResourceFolder) {
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "share/orvel-drive");
    // With no Info.json in either place there is no bundle folder.
    EXPECT_EQ(Bundle::folderFor(folder / "bin/OrvelDrive"), std::nullopt);

    std::ofstream(folder / "share/orvel-drive/Info.json") << "{}";
    // The shared resource folder is found relative to the executable's parent folder.
    EXPECT_EQ(Bundle::folderFor(folder / "bin/OrvelDrive"), folder / "share/orvel-drive");

    std::ofstream(folder / "bin/Info.json") << "{}";
    // Once an Info.json sits beside the executable, that folder wins over the shared one.
    EXPECT_EQ(Bundle::folderFor(folder / "bin/OrvelDrive"), folder / "bin");
}

}  // namespace
}  // namespace orvel
