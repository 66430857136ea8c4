#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Orvel_Drive/model/app_model_types.h"

// Which screen the onboarding window shows, as a function of its own step
// and the model's phase, apart from any widget.
namespace orvel::app {

// The window's own progress: it moves to `enable` once, after a sign-in
// succeeds while the window exists, and never back.
enum class OnboardingStep { welcome, enable };

enum class OnboardingScreen { welcome, waiting, enable };

[[nodiscard]] std::string_view rawValue(OnboardingStep step) noexcept;
[[nodiscard]] std::string_view rawValue(OnboardingScreen screen) noexcept;

// What the window shows: the screen, and the sign-in failure text above the
// sign-in button when there is one to show.
struct OnboardingPresentation {
    OnboardingScreen screen = OnboardingScreen::welcome;
    std::optional<std::string> error;

    bool operator==(const OnboardingPresentation&) const = default;
};

// The enable step wins over everything; a running sign-in shows the waiting
// screen; anything else is the welcome screen, which alone shows the error.
// An empty error text shows no label: a cancelled sign-in leaves none.
[[nodiscard]] OnboardingPresentation onboardingPresentation(OnboardingStep step, Phase phase,
                                                            const std::optional<std::string>& signInError);

// The step after the model's phase went from `previous` to `current`: only a
// change into signedIn moves it, to `enable`. A window opened while already
// signed in stays where it is.
[[nodiscard]] OnboardingStep stepAfterPhaseChange(OnboardingStep step, Phase previous, Phase current) noexcept;

// The keys of the enable screen's numbered instructions, in order. This
// desktop has one way to the drive, so there is one set.
[[nodiscard]] const std::array<std::string_view, 3>& enableStepKeys() noexcept;

}  // namespace orvel::app
