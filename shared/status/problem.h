#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/localization.h"

namespace orvel {

// The kinds of problem the extension records for the application to show.
// Stored in the shared status by raw value.
enum class Problem {
    notSignedIn,
    planRequired,
    quota,
    tooLarge,
    offline,
    readOnly,
    crossSpace,
    other,
};

inline constexpr std::array<Problem, 8> allProblems = {
    Problem::notSignedIn, Problem::planRequired, Problem::quota,      Problem::tooLarge,
    Problem::offline,     Problem::readOnly,     Problem::crossSpace, Problem::other,
};

// "notSignedIn", "planRequired", ...: the case name.
[[nodiscard]] std::string_view rawValue(Problem problem) noexcept;

// The problem whose raw value is exactly `text` (case matters); none otherwise.
[[nodiscard]] std::optional<Problem> problemFromRawValue(std::string_view text) noexcept;

// "problem." + raw value: the key of the problem's title.
[[nodiscard]] std::string titleKey(Problem problem);

// The problem's title in `table`, or in the current table.
[[nodiscard]] std::string title(Problem problem, const LocalizationTable& table);
[[nodiscard]] std::string title(Problem problem);

}  // namespace orvel
