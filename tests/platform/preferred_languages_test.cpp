#include "platform/preferred_languages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "platform/preferences.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

class PreferredLanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder / "Info.json") << R"({"CFBundleIdentifier":"com.example.app"})";
        bundle = Bundle::load(folder.path());
    }

    test::TempFolder folder;
    test::IsolatedHome home;
    Bundle bundle;
};

TEST_F(PreferredLanguagesTest, FromTheAppsChoiceThenTheSession) {
    auto& environment = home.environment();
    environment.set("LANGUAGE", "az:ru_RU");
    environment.set("LC_ALL", std::nullopt);
    environment.set("LC_MESSAGES", "C.UTF-8");
    environment.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(preferredLanguages(bundle), (std::vector<std::string>{"az", "ru-RU"}));

    environment.set("LANGUAGE", std::nullopt);
    environment.set("LC_MESSAGES", std::nullopt);
    EXPECT_EQ(preferredLanguages(bundle), (std::vector<std::string>{"en-US"}));

    Preferences standard = *Preferences::suite("com.example.app");
    standard.setString(languagesPreferenceKey, "az");  // not a list: the session decides
    EXPECT_EQ(preferredLanguages(bundle), (std::vector<std::string>{"en-US"}));
    standard.setStringList(languagesPreferenceKey, {});
    EXPECT_EQ(preferredLanguages(bundle), (std::vector<std::string>{"en-US"}));
    standard.setStringList(languagesPreferenceKey, {"az-AZ", "en"});
    EXPECT_EQ(preferredLanguages(bundle), (std::vector<std::string>{"az-AZ", "en"}));
}

}  // namespace
}  // namespace orvel
