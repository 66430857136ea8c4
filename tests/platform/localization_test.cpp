#include "platform/localization.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/preferences.h"
#include "platform/preferred_languages.h"
#include "platform/text_format.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

TEST(FormatText, FillsPlaceholdersInOrder) {
    struct Case {
        std::string_view format;
        std::vector<FormatArgument> arguments;
        std::string_view expected;
    } cases[] = {
        {"%@ of %@ used", {std::string("1 GB"), std::string("5 GB")}, "1 GB of 5 GB used"},
        {"%lld%%", {std::int64_t{42}}, "42%"},
        {"%lld files in %@", {std::int64_t{-3}, std::string("Мой диск")}, "-3 files in Мой диск"},
        {"%@ and %@", {std::string("one")}, "one and %@"},
        {"100% sure, %d %s", {std::string("unused")}, "100% sure, %d %s"},
        {"trailing %", {}, "trailing %"},
        {"%@", {std::string("%lld")}, "%lld"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatText(c.format, c.arguments), c.expected) << c.format;
}

class LocalizationTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::IsolatedHome home;

    void writeFile(const std::filesystem::path& relative, std::string_view text) {
        std::filesystem::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative) << text;
    }
    Bundle bundle() { return Bundle::load(folder.path()); }
};

TEST_F(LocalizationTest, MissingKeyOrTableGivesTheKey) {
    writeFile("localization/az.json", R"({"problem.quota":"Yaddaş doludur","problem.other":7})");
    LocalizationTable table = LocalizationTable::load(bundle(), "az");
    EXPECT_EQ(table.language(), "az");
    EXPECT_EQ(table.text("problem.quota"), "Yaddaş doludur");
    EXPECT_EQ(table.text("problem.other"), "problem.other");
    EXPECT_EQ(table.text("problem.offline"), "problem.offline");
    EXPECT_EQ(LocalizationTable::load(bundle(), "ru").text("problem.quota"), "problem.quota");
    EXPECT_EQ(LocalizationTable::load(bundle(), "../az").text("problem.quota"), "problem.quota");
}

TEST_F(LocalizationTest, LanguageIsTheFirstPreferredOneWithATable) {
    writeFile("Info.json", R"({"CFBundleDevelopmentRegion":"ru"})");
    writeFile("localization/ru.json", "{}");
    writeFile("localization/az.json", "{}");
    writeFile("localization/en.json", "{}");
    struct Case {
        std::vector<std::string> preferred;
        std::string_view language;
    } cases[] = {
        {{"az-AZ", "en"}, "az"},
        {{"de", "EN-GB"}, "en"},
        {{"de"}, "ru"},
        {{}, "ru"},
    };
    for (const Case& c : cases) EXPECT_EQ(localizationLanguage(bundle(), c.preferred), c.language);

    writeFile("Info.json", "{}");
    EXPECT_EQ(localizationLanguage(bundle(), {"de"}), "en");
}

TEST_F(LocalizationTest, PreferredLanguagesComeFromTheAppsChoiceThenTheSession) {
    writeFile("Info.json", R"({"CFBundleIdentifier":"com.example.app"})");
    auto& environment = home.environment();
    environment.set("LANGUAGE", "az:ru_RU");
    environment.set("LC_ALL", std::nullopt);
    environment.set("LC_MESSAGES", "C.UTF-8");
    environment.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(preferredLanguages(bundle()), (std::vector<std::string>{"az", "ru-RU"}));

    environment.set("LANGUAGE", std::nullopt);
    environment.set("LC_MESSAGES", std::nullopt);
    EXPECT_EQ(preferredLanguages(bundle()), (std::vector<std::string>{"en-US"}));

    Preferences standard = *Preferences::suite("com.example.app");
    standard.setString(languagesPreferenceKey, "az");  // not a list: the session decides
    EXPECT_EQ(preferredLanguages(bundle()), (std::vector<std::string>{"en-US"}));
    standard.setStringList(languagesPreferenceKey, {});
    EXPECT_EQ(preferredLanguages(bundle()), (std::vector<std::string>{"en-US"}));
    standard.setStringList(languagesPreferenceKey, {"az-AZ", "en"});
    EXPECT_EQ(preferredLanguages(bundle()), (std::vector<std::string>{"az-AZ", "en"}));
}

}  // namespace
}  // namespace orvel
