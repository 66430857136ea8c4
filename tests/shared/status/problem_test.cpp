#include "shared/status/problem.h"

#include <gtest/gtest.h>

#include "platform/bundle.h"
#include "platform/localization.h"

namespace orvel {
namespace {

TEST(ShippedLocalization, EveryLanguageTitlesEveryProblem) {
    for (std::string_view language : {"ru", "az", "en"}) {
        LocalizationTable table = LocalizationTable::load(Bundle::main(), language);
        for (Problem problem : allProblems) {
            std::string text = title(problem, table);
            EXPECT_NE(text, titleKey(problem)) << language;
            EXPECT_FALSE(text.empty()) << language;
        }
    }
}

}  // namespace
}  // namespace orvel
