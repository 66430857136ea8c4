#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Orvel_Drive/model/app_model_types.h"
#include "Orvel_Drive/views/popover/tint.h"
#include "platform/localization.h"

// Tests: tests/Orvel_Drive/views/popover/presentation_test.cpp.
namespace orvel::app {

// The one action a banner offers.
enum class BannerAction {
    none,
    reveal,     // show the conflict copy in the file manager
    signIn,     // start a sign-in
    openPlans,  // the service's plans page ("settings")
    openDrive,  // the service's drive page, to free space
    syncNow,    // clear the recorded problem and refresh
};

[[nodiscard]] std::string_view rawValue(BannerAction action) noexcept;

// What a banner shows: its symbol, tint, texts and action.
struct BannerPresentation {
    std::string symbol;
    Tint tint = Tint::error;
    std::string title;
    std::string body;
    std::optional<std::string> actionTitle;  // none exactly when action is none
    BannerAction action = BannerAction::none;

    bool operator==(const BannerPresentation&) const = default;
};

[[nodiscard]] BannerPresentation bannerPresentation(const Banner::Kind& kind, const LocalizationTable& table);

}  // namespace orvel::app
