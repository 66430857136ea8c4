/*
 * Pure functions that turn the window's step, the model's phase and the sign-in error into the
 * screen to show. They also give string names for the enums and the instruction keys of the enable
 * screen. On each model change the view calls stepAfterPhaseChange first, then
 * onboardingPresentation with the new step.
 */
#include "Orvel_Drive/views/onboarding/onboarding_steps.h"

namespace orvel::app {

std::string_view rawValue(OnboardingStep step) noexcept {
    switch (step) {
        case OnboardingStep::welcome: return "welcome";
        case OnboardingStep::enable: return "enable";
    }
    // Reached only for a value outside the enumerators, which falls back to "welcome".
    return "welcome";
}

std::string_view rawValue(OnboardingScreen screen) noexcept {
    switch (screen) {
        case OnboardingScreen::welcome: return "welcome";
        case OnboardingScreen::waiting: return "waiting";
        case OnboardingScreen::enable: return "enable";
    }
    return "welcome";
}

OnboardingPresentation onboardingPresentation(OnboardingStep step, Phase phase,
                                              const std::optional<std::string>& signInError) {
    if (step == OnboardingStep::enable) return {OnboardingScreen::enable, std::nullopt};
    if (phase == Phase::signingIn) return {OnboardingScreen::waiting, std::nullopt};
    // An empty error string falls through to the next line. For example, an empty error while not
    // signing in gives the welcome screen with no error.
    if (signInError && !signInError->empty()) return {OnboardingScreen::welcome, signInError};
    return {OnboardingScreen::welcome, std::nullopt};
}

OnboardingStep stepAfterPhaseChange(OnboardingStep step, Phase previous, Phase current) noexcept {
    // Only the edge into signedIn moves the step. Repeated signedIn updates leave it as it is, and
    // enable never returns to welcome.
    if (current == Phase::signedIn && previous != Phase::signedIn) return OnboardingStep::enable;
    return step;
}

const std::array<std::string_view, 3>& enableStepKeys() noexcept {
    static constexpr std::array<std::string_view, 3> keys{"onboarding.enable.step1", "onboarding.enable.step2",
                                                          "onboarding.enable.step3"};
    return keys;
}

}  // namespace orvel::app
