/*
 * Checks the page texts and logo that PageMaker takes from a bundle, and the page language it
 * picks. It also checks how SignInError describes itself, and that every shipped language has each
 * sign-in text. The fixture writes a throw-away bundle folder with an empty Info.json and an
 * English table. Tests can add files to it before make loads it.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvel_Drive/SignIn/page_maker.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

// A bundle folder with an English table and, when asked, a logo.
class PageMakerTest : public testing::Test {
protected:
    test::TempFolder folder;

    void write(const std::filesystem::path& relative, std::string_view bytes) {
        // Creates the parent folders so that nested paths such as "localization/en.json" can be
        // written. The file is opened in binary mode so the bytes go in unchanged.
        std::filesystem::create_directories((folder / relative).parent_path());
        std::ofstream(folder / relative, std::ios::binary) << bytes;
    }

    void SetUp() override {
        write("Info.json", "{}");
        write("localization/en.json", R"({"browser.connectedTo %@": "Connected to %@", "browser.connected": "Connected",
            "browser.hint": "Close it", "browser.failTitle": "Failed", "browser.failHint": "Again",
            "browser.denied": "Refused", "browser.generic": "Oops", "browser.footer": "Orvel",
            "signin.notSaved": "Not kept"})");
    }

    PageMaker make(const std::vector<std::string>& preferred = {"en"}) {
        const Bundle bundle = Bundle::load(folder.path());
        // The table is always the English one; only the preferred-language list varies, and that
        // list decides the page language.
        return PageMaker::make(bundle, LocalizationTable::load(bundle, "en"), preferred);
    }
};

TEST_F(PageMakerTest, TextsComeFromTheTableAndTheLogoFromTheBundle) {
    // Writes six header bytes as the logo. The expected value is their base64 form in a PNG data
    // URL, so the file is embedded unchanged, without being checked as an image.
    write("orvel-256.png", std::string("\x89PNG\r\n", 6));
    const PageMaker pages = make();
    EXPECT_EQ(pages.text, (BrowserPageText{"en", "Connected to %@", "Connected", "Close it", "Failed", "Again",
                                           "Refused", "Oops", "Orvel"}));
    EXPECT_EQ(pages.logo, "data:image/png;base64,iVBORw0K");
    EXPECT_EQ(pages.notSaved, "Not kept");
}

// Without orvel-256.png in the bundle, the logo is empty text rather than an error.
TEST_F(PageMakerTest, MissingLogoLeavesItEmpty) { EXPECT_EQ(make().logo, ""); }

TEST_F(PageMakerTest, PageLanguageIsTheFirstPreferencesLanguage) {
    // The region is dropped, so "az-AZ" gives "az". An empty list falls back to "ru".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"az-AZ", "en"}, "az"},
        {{"en"}, "en"},
        {{}, "ru"},
    };
    for (const auto& [preferred, language] : cases) EXPECT_EQ(make(preferred).text.lang, language) << language;
}

TEST(SignInErrorDescription, CarriedTextElseTheLocalisedOne) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder / "localization");
    std::ofstream(folder / "Info.json") << "{}";
    std::ofstream(folder / "localization/en.json")
        << R"({"browser.denied": "Refused", "signin.cancelled": "Cancelled", "signin.timedOut": "Too slow",
               "signin.insecurePage": "Unsafe page", "signin.browser": "No browser", "signin.notSaved": "Not kept"})";
    const LocalizationTable texts = LocalizationTable::load(Bundle::load(folder.path()), "en");
    const std::pair<SignInError, std::string> cases[] = {
        {SignInError::denied(), "Refused"},
        {SignInError::denied("Server busy"), "Server busy"},
        {SignInError::listener("Address in use"), "Address in use"},
        {SignInError::cancelled(), "Cancelled"},
        {SignInError::timedOut(), "Too slow"},
        {SignInError::insecurePage(), "Unsafe page"},
        {SignInError::browser(), "No browser"},
        {SignInError::notSaved(), "Not kept"},
    };
    // An error that carries its own text, such as a denial with a description or a listener
    // failure, shows that text. The others look up their key, so timedOut gives "Too slow".
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(texts), text) << error.what();
}

// Every text the sign-in shows exists in every language the application ships.
TEST(SignInTexts, EveryLanguageHasThem) {
    const Bundle resources = Bundle::load(ORVEL_RESOURCES_FOLDER);
    const char* keys[] = {"browser.connectedTo %@", "browser.connected", "browser.hint",        "browser.failTitle",
                          "browser.failHint",       "browser.denied",    "browser.generic",     "browser.footer",
                          "signin.cancelled",       "signin.timedOut",   "signin.insecurePage", "signin.browser",
                          "signin.notSaved"};
    for (const char* language : {"ru", "az", "en"}) {
        const LocalizationTable table = LocalizationTable::load(resources, language);
        // A text equal to its own key counts as missing for that language.
        for (const char* key : keys) EXPECT_NE(table.text(key), key) << language << " " << key;
        // The connected-to text must keep its %@ placeholder so that the address can be put into
        // it.
        EXPECT_NE(table.text("browser.connectedTo %@").find("%@"), std::string::npos) << language;
    }
}

}  // namespace
}  // namespace orvel::app
