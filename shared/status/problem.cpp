/*
 * Turns each Problem into its stored text and back, and builds the localisation key of its title
 * from that text. The reverse lookup tries each member of allProblems in turn, so only a case
 * listed there can be read back.
 */
#include "shared/status/problem.h"

namespace orvel {

std::string_view rawValue(Problem problem) noexcept {
    switch (problem) {
        case Problem::notSignedIn: return "notSignedIn";
        case Problem::planRequired: return "planRequired";
        case Problem::quota: return "quota";
        case Problem::tooLarge: return "tooLarge";
        case Problem::offline: return "offline";
        case Problem::readOnly: return "readOnly";
        case Problem::crossSpace: return "crossSpace";
        case Problem::other: return "other";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it is
    // stored as "other".
    return "other";
}

std::optional<Problem> problemFromRawValue(std::string_view text) noexcept {
    for (Problem problem : allProblems) {
        if (rawValue(problem) == text) return problem;
    }
    return std::nullopt;
}

// For example, Problem::quota gives the key "problem.quota".
std::string titleKey(Problem problem) { return "problem." + std::string(rawValue(problem)); }

std::string title(Problem problem, const LocalizationTable& table) { return table.text(titleKey(problem)); }

std::string title(Problem problem) { return title(problem, LocalizationTable::current()); }

}  // namespace orvel
