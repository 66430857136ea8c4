#include "shared/config/configuration.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "common/files/path_component.h"
#include "common/http/url.h"
#include "platform/bundle.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    test::IsolatedHome home;
    test::TempFolder bundleFolder;

    Bundle bundleWithInfo(std::string_view json) {
        std::ofstream(bundleFolder / "Info.json") << json;
        return Bundle::load(bundleFolder.path());
    }
    Bundle bundleWithGroup(std::string_view group) {
        return bundleWithInfo(std::string(R"({"OrvelAppGroup":")") + std::string(group) + "\"}");
    }
};

TEST_F(ConfigurationTest, BaseURLIsAnAbsoluteWebAddressFromTheBundleOrTheDefault) {
    struct Case {
        std::string_view info;
        std::string_view expected;
    } cases[] = {
        {R"({})", defaultBaseURL},
        {R"({"OrvelBaseURL":42})", defaultBaseURL},
        {R"({"OrvelBaseURL":null})", defaultBaseURL},
        {R"({"OrvelBaseURL":""})", defaultBaseURL},
        {R"({"OrvelBaseURL":"not a url"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"/api/relative/"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"drive.example.com"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"ftp://drive.example.com/"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"file:///etc/passwd"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"https://"})", defaultBaseURL},
        {R"({"OrvelBaseURL":"http://localhost:8080"})", "http://localhost:8080"},
        {R"({"OrvelBaseURL":"https://drive.example.com/base/"})", "https://drive.example.com/base/"},
        {R"({"OrvelBaseURL":"HTTPS://Drive.Example.com"})", "HTTPS://Drive.Example.com"},
    };
    for (const Case& c : cases) EXPECT_EQ(baseURL(bundleWithInfo(c.info)).text, c.expected) << c.info;
    EXPECT_EQ(baseURL(bundleWithInfo("{}")).scheme, "https");
}

TEST_F(ConfigurationTest, GroupsAreTextOrEmpty) {
    Bundle configured = bundleWithInfo(R"({"OrvelAppGroup":"group.a","OrvelKeychainGroup":"team.a"})");
    EXPECT_EQ(appGroupIdentifier(configured), "group.a");
    EXPECT_EQ(keychainGroup(configured), "team.a");
    Bundle mistyped = bundleWithInfo(R"({"OrvelAppGroup":1,"OrvelKeychainGroup":["team.a"]})");
    EXPECT_EQ(appGroupIdentifier(mistyped), "");
    EXPECT_EQ(keychainGroup(mistyped), "");
}

TEST_F(ConfigurationTest, SharedFilesLiveInThePrivateGroupContainer) {
    Bundle bundle = bundleWithGroup("group.com.orvel.drive");
    std::filesystem::path container = home.data() / "group.com.orvel.drive";
    EXPECT_EQ(indexFileURL(bundle), container / "FileProvider" / "index-v1.json");
    EXPECT_EQ(refreshLockURL(bundle), container / "Auth" / "refresh.lock");

    struct stat status {};
    ASSERT_EQ(::stat(container.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(container / "FileProvider"));
    EXPECT_FALSE(std::filesystem::exists(container / "Auth"));
}

// Without a usable group the files go to the user's own cache folder, never
// to a folder other users can write to.
TEST_F(ConfigurationTest, WithoutAUsableGroupSharedFilesLiveInAPrivateUserFolder) {
    std::filesystem::path fallback = home.cache() / "orvel-drive";
    for (std::string_view info :
         {R"({})", R"({"OrvelAppGroup":""})", R"({"OrvelAppGroup":"."})", R"({"OrvelAppGroup":".."})",
          R"({"OrvelAppGroup":"../../etc"})", R"({"OrvelAppGroup":"a/b"})", R"({"OrvelAppGroup":"a\u0000b"})",
          R"({"OrvelAppGroup":7})"}) {
        Bundle bundle = bundleWithInfo(info);
        EXPECT_EQ(indexFileURL(bundle), fallback / "FileProvider" / "index-v1.json") << info;
        EXPECT_EQ(refreshLockURL(bundle), fallback / "Auth" / "refresh.lock") << info;
    }
    struct stat status {};
    ASSERT_EQ(::stat(fallback.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(home.data()));
}

TEST_F(ConfigurationTest, ContainerThatCannotBeMadeFallsBackToThePrivateFolder) {
    { std::ofstream(home.data()) << "a file where the data folder should be"; }
    EXPECT_EQ(refreshLockURL(bundleWithGroup("group.a")), home.cache() / "orvel-drive" / "Auth" / "refresh.lock");
}

TEST(ConfigurationConstants, DomainAndKeychainService) {
    EXPECT_EQ(domainIdentifier, "orvel-drive");
    EXPECT_EQ(keychainServiceName, std::string(applicationBundleIdentifier) + ".oauth");
}

// The test program is built like the two programs, so its main bundle is the
// one they ship with.
TEST(ShippedBundle, CarriesUsableConfiguration) {
    const Bundle& bundle = Bundle::main();
    ASSERT_FALSE(bundle.folder().empty());
    EXPECT_EQ(bundle.identifier(), applicationBundleIdentifier);
    EXPECT_EQ(std::string(applicationBundleIdentifier) + ".oauth", keychainServiceName);
    EXPECT_NE(bundle.appVersion(), "0");
    EXPECT_TRUE(bundle.buildVersion().has_value());

    auto url = URL::parse(bundle.string("OrvelBaseURL").value_or(""));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_TRUE(isSafePathComponent(bundle.string("OrvelAppGroup").value_or("")));
    EXPECT_FALSE(bundle.string("OrvelKeychainGroup").value_or("").empty());
    EXPECT_TRUE(URL::parse(defaultBaseURL).has_value());
}

}  // namespace
}  // namespace orvel
