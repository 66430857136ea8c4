/*
 * Maps a banner's kind to what it shows. A conflict entry gets a warning tint and a reveal action.
 * A problem gets an error tint, with its body key, action title key and action taken from
 * problemTexts. Every text is looked up in the given LocalizationTable, so the same kind reads
 * differently under another table.
 */
#include "Orvel_Drive/views/popover/banner_presentation.h"

#include "platform/text_format.h"
#include "shared/status/problem.h"

namespace orvel::app {
namespace {

struct ProblemTexts {
    const char* body;
    const char* actionTitle;  // null without an action
    BannerAction action;
};

// A null action title always comes with BannerAction::none, which keeps the presentation's
// actionTitle unset exactly when there is no action.
ProblemTexts problemTexts(Problem problem) {
    switch (problem) {
        case Problem::notSignedIn: return {"banner.signin.body", "menu.signIn", BannerAction::signIn};
        case Problem::planRequired: return {"banner.plan.body", "action.plans", BannerAction::openPlans};
        case Problem::quota: return {"banner.quota.body", "action.freeSpace", BannerAction::openDrive};
        case Problem::tooLarge: return {"banner.tooLarge.body", nullptr, BannerAction::none};
        case Problem::readOnly: return {"banner.readOnly.body", nullptr, BannerAction::none};
        case Problem::crossSpace: return {"banner.crossSpace.body", nullptr, BannerAction::none};
        case Problem::other: return {"banner.other.body", "menu.syncNow", BannerAction::syncNow};
        // Being offline passes by itself; syncing now would not help.
        case Problem::offline: break;
    }
    // Offline, and any value outside the enumerators, get the generic body and no action.
    return {"banner.other.body", nullptr, BannerAction::none};
}

}  // namespace

std::string_view rawValue(BannerAction action) noexcept {
    switch (action) {
        case BannerAction::none: return "none";
        case BannerAction::reveal: return "reveal";
        case BannerAction::signIn: return "signIn";
        case BannerAction::openPlans: return "openPlans";
        case BannerAction::openDrive: return "openDrive";
        case BannerAction::syncNow: return "syncNow";
    }
    // Fallback for a value outside the enumerators.
    return "none";
}

BannerPresentation bannerPresentation(const Banner::Kind& kind, const LocalizationTable& table) {
    if (const auto* entry = std::get_if<RecentEntry>(&kind)) {
        return {.symbol = "arrow.triangle.branch",
                .tint = Tint::warning,
                .title = table.text("banner.conflict.title"),
                .body = formatText(table.text("banner.conflict.body %@"), {entry->name}),
                .actionTitle = table.text("action.reveal"),
                .action = BannerAction::reveal};
    }
    // Any kind other than a RecentEntry is read here as a Problem; std::get throws if it holds
    // something else.
    const Problem problem = std::get<Problem>(kind);
    const ProblemTexts texts = problemTexts(problem);
    BannerPresentation shown{.symbol = "exclamationmark.triangle.fill",
                             .tint = Tint::error,
                             .title = title(problem, table),
                             .body = table.text(texts.body),
                             .action = texts.action};
    // Left unset when the problem has no action title.
    if (texts.actionTitle) shown.actionTitle = table.text(texts.actionTitle);
    return shown;
}

}  // namespace orvel::app
