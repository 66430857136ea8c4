/*
 * Checks the rules behind the onboarding window without building it: which screen and which error
 * onboardingPresentation gives for a step, a phase and the last sign-in error, and how
 * stepAfterPhaseChange moves the step when the phase changes. It also checks that every text key
 * the window uses has a shipped translation in Russian, Azerbaijani and English. Each table of
 * cases runs through one loop that traces its inputs as readable names.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Orvel_Drive/views/onboarding/feature.h"
#include "Orvel_Drive/views/onboarding/onboarding_steps.h"
#include "tests/Orvel_Drive/views/components/shipped_resources.h"

namespace orvel::app {
namespace {

// Phases are traced and compared by name, so a failure prints signedIn rather than a number.
std::string_view rawValue(Phase phase) {
    switch (phase) {
        case Phase::signedOut: return "signedOut";
        case Phase::signingIn: return "signingIn";
        case Phase::signedIn: return "signedIn";
    }
    // Reached only for a value outside the three enumerators, which a cast can produce.
    return "?";
}

TEST(OnboardingPresentation, EnableWinsThenARunningSignInThenWelcomeWithItsError) {
    using enum OnboardingScreen;
    const std::optional<std::string> none;
    const std::optional<std::string> denied = std::string("Access was not granted.");
    // The inputs, then the screen and the error text expected on it.
    struct Case {
        OnboardingStep step;
        Phase phase;
        std::optional<std::string> error;
        OnboardingScreen screen;
        std::optional<std::string> shownError;
    };
    // Read down the table: the enable step always shows enable with no error; the welcome step
    // shows waiting while signing in, otherwise welcome with the error only when it is not empty.
    const Case cases[] = {
        {OnboardingStep::welcome, Phase::signedOut, none, welcome, none},
        {OnboardingStep::welcome, Phase::signedOut, denied, welcome, denied},
        // A cancelled sign-in leaves no text to show.
        {OnboardingStep::welcome, Phase::signedOut, std::string(), welcome, none},
        // The error of the last attempt is not shown while a new one runs.
        {OnboardingStep::welcome, Phase::signingIn, denied, waiting, none},
        {OnboardingStep::welcome, Phase::signingIn, none, waiting, none},
        // Opened while already signed in: nothing moved the step.
        {OnboardingStep::welcome, Phase::signedIn, none, welcome, none},
        {OnboardingStep::enable, Phase::signedIn, none, enable, none},
        {OnboardingStep::enable, Phase::signingIn, none, enable, none},
        {OnboardingStep::enable, Phase::signedOut, denied, enable, none},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(rawValue(test.step)) + " " + std::string(rawValue(test.phase)) + " " +
                     test.error.value_or("(no error)"));
        const OnboardingPresentation presentation = onboardingPresentation(test.step, test.phase, test.error);
        // Screens are compared by name for a readable failure.
        EXPECT_EQ(rawValue(presentation.screen), rawValue(test.screen));
        EXPECT_EQ(presentation.error, test.shownError);
    }
}

TEST(OnboardingStep, OnlyAChangeIntoSignedInMovesToEnableAndNothingMovesBack) {
    struct Case {
        OnboardingStep step;
        Phase previous;
        Phase current;
        OnboardingStep expected;
    };
    // The step moves from welcome to enable only when the phase changes into signedIn from another
    // phase; enable never moves back, whatever the phase.
    const Case cases[] = {
        {OnboardingStep::welcome, Phase::signingIn, Phase::signedIn, OnboardingStep::enable},
        {OnboardingStep::welcome, Phase::signedOut, Phase::signedIn, OnboardingStep::enable},
        // The model announces every assignment: signedIn again is no change.
        {OnboardingStep::welcome, Phase::signedIn, Phase::signedIn, OnboardingStep::welcome},
        {OnboardingStep::welcome, Phase::signedOut, Phase::signingIn, OnboardingStep::welcome},
        {OnboardingStep::welcome, Phase::signingIn, Phase::signedOut, OnboardingStep::welcome},
        {OnboardingStep::enable, Phase::signedIn, Phase::signedOut, OnboardingStep::enable},
        {OnboardingStep::enable, Phase::signedOut, Phase::signingIn, OnboardingStep::enable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(rawValue(test.step)) + " " + std::string(rawValue(test.previous)) + " → " +
                     std::string(rawValue(test.current)));
        EXPECT_EQ(rawValue(stepAfterPhaseChange(test.step, test.previous, test.current)), rawValue(test.expected));
    }
}

TEST(OnboardingTexts, EveryKeyOfTheWindowHasATextInEveryLanguage) {
    // Keys the window uses directly; the features' and the enable steps' keys are appended below.
    std::vector<std::string_view> keys{
        "onboarding.welcome.title",
        "onboarding.welcome.subtitle",
        "onboarding.signIn",
        "onboarding.planNote",
        "onboarding.waiting.title",
        "onboarding.waiting.text",
        "onboarding.waiting.reopen",
        "common.cancel",
        "onboarding.enable.title",
        "onboarding.enable.subtitle",
        "onboarding.enable.done",
        "action.openSystemSettings",
        "onboarding.illustration.pane",
        "onboarding.illustration.home",
    };
    for (const Feature::Content& feature : welcomeFeatures()) {
        keys.push_back(feature.titleKey);
        keys.push_back(feature.textKey);
    }
    for (std::string_view key : enableStepKeys()) keys.push_back(key);
    for (const char* language : {"ru", "az", "en"}) {
        const LocalizationTable table = testing::shippedTable(language);
        // A key counts as translated when its text differs from the key itself.
        for (std::string_view key : keys) EXPECT_NE(table.text(key), key) << language << ": " << key;
    }
}

}  // namespace
}  // namespace orvel::app
