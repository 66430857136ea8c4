/*
 * Tests localization from a bundle folder: LocalizationTable::load reads
 * localization/<language>.json, and text() returns the string for a key or the key itself.
 * localizationLanguage picks the first preferred language that has a table, falling back to the
 * bundle's development region from Info.json.
 */
#include "platform/localization.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel {
namespace {

class LocalizationTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    test::IsolatedHome home;

    void writeFile(const std::filesystem::path& relative, std::string_view text) {
        std::filesystem::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative) << text;
    }
    // The bundle is loaded anew on each call, so files written after the fixture starts are seen.
    Bundle bundle() { return Bundle::load(folder.path()); }
};

TEST_F(LocalizationTest, MissingKeyOrTableGivesTheKey) {
    writeFile("localization/az.json", R"({"problem.quota":"Yaddaş doludur","problem.other":7})");
    LocalizationTable table = LocalizationTable::load(bundle(), "az");
    EXPECT_EQ(table.language(), "az");
    EXPECT_EQ(table.text("problem.quota"), "Yaddaş doludur");
    // A value that is not a string, here 7, yields the key as for a missing one.
    EXPECT_EQ(table.text("problem.other"), "problem.other");
    EXPECT_EQ(table.text("problem.offline"), "problem.offline");
    EXPECT_EQ(LocalizationTable::load(bundle(), "ru").text("problem.quota"), "problem.quota");
    // A language name holding a path separator finds no table, so the key comes back.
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
    // "az-AZ" matches the az table by its language part, "EN-GB" matches en regardless of case,
    // and with no match, or no preferences, the development region ru is used.
    for (const Case& c : cases) EXPECT_EQ(localizationLanguage(bundle(), c.preferred), c.language);

    writeFile("Info.json", "{}");
    // With no development region in Info.json, an unmatched preference falls back to en.
    EXPECT_EQ(localizationLanguage(bundle(), {"de"}), "en");
}

}  // namespace
}  // namespace orvel
