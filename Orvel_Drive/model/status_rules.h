#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Orvel_Drive/model/app_model_types.h"
#include "common/time/date.h"
#include "core/recents/recent_entry.h"
#include "shared/status/problem.h"

// The model's status, banners and running transfer as pure functions of what
// was read from the shared status and the domain, so that they are decided in
// one place and tested without files, threads or a display.
namespace orvel::app {

// What one global progress of the domain said when it was read.
struct ProgressReading {
    std::optional<std::int64_t> fileTotal;
    std::optional<std::int64_t> fileCompleted;
    std::int64_t totalUnits = 0;
    std::int64_t completedUnits = 0;
    bool finished = false;
    double fraction = 0;

    bool operator==(const ProgressReading&) const = default;
};

// What the status is computed from, read together off the GUI thread.
struct SharedSnapshot {
    bool paused = false;
    std::optional<Problem> problem;
    std::optional<Date> lastSyncAt;
    std::optional<Transfer> transfer;

    bool operator==(const SharedSnapshot&) const = default;
};

// Banners older than this are no longer news.
inline constexpr double conflictBannerSeconds = 86'400;
inline constexpr std::size_t maxBanners = 3;

// The upload when one runs, else the download when one runs, else none. No
// reading (no domain manager) counts as not running.
[[nodiscard]] std::optional<Transfer> currentTransfer(const std::optional<ProgressReading>& uploading,
                                                      const std::optional<ProgressReading>& downloading);

[[nodiscard]] Status computeStatus(Phase phase, const SharedSnapshot& shared);

// The problem banner first (signed in only, never for offline), then the
// conflict copies of the last day in list order; dismissed ids are skipped and
// at most `maxBanners` are kept.
[[nodiscard]] std::vector<Banner> computeBanners(Phase phase, std::optional<Problem> problem,
                                                 const std::vector<RecentEntry>& recents,
                                                 const std::set<std::string, std::less<>>& dismissed, Date now);

}  // namespace orvel::app
