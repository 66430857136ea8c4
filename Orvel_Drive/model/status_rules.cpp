/*
 * Decides the model's running transfer, status and banners from values the caller has already
 * read, touching no files, threads or display. currentTransfer prefers an active upload to an
 * active download, computeStatus ranks the cases by precedence, and computeBanners puts the
 * problem banner ahead of recent conflicts.
 */
#include "Orvel_Drive/model/status_rules.h"

#include <algorithm>
#include <cmath>

namespace orvel::app {
namespace {

// A progress that has not reported a number is treated as not started.
[[nodiscard]] double usableFraction(double fraction) { return std::isnan(fraction) ? 0 : fraction; }

// An absent fileTotal with totalUnits 0 means no work, so the reading is inactive even if
// unfinished. A NaN fraction counts as 0, so an unfinished reading with 10 units stays active.
[[nodiscard]] bool isActive(const ProgressReading& reading) {
    bool hasWork = reading.fileTotal.value_or(0) > 0 || reading.totalUnits > 0;
    return hasWork && !reading.finished && usableFraction(reading.fraction) < 1.0;
}

// filesTotal is raised to at least 1, so a reading with no file count and 500 units reports 0 of 1
// files.
[[nodiscard]] Transfer transferOf(const ProgressReading& reading, bool uploading) {
    return Transfer{
        .uploading = uploading,
        .filesDone = reading.fileCompleted.value_or(0),
        .filesTotal = std::max<std::int64_t>(reading.fileTotal.value_or(0), 1),
        .bytesDone = reading.completedUnits,
        .bytesTotal = reading.totalUnits,
        .fraction = usableFraction(reading.fraction),
    };
}

}  // namespace

std::optional<Transfer> currentTransfer(const std::optional<ProgressReading>& uploading,
                                        const std::optional<ProgressReading>& downloading) {
    if (uploading && isActive(*uploading)) return transferOf(*uploading, true);
    if (downloading && isActive(*downloading)) return transferOf(*downloading, false);
    return std::nullopt;
}

// The order sets precedence: a paused domain shows Paused even while a transfer runs, and a
// transfer hides any problem. Offline has its own case instead of Problem.
Status computeStatus(Phase phase, const SharedSnapshot& shared) {
    if (phase != Phase::signedIn) return StatusCase::SignedOut{};
    if (shared.paused) return StatusCase::Paused{};
    if (shared.transfer) return StatusCase::Transferring{*shared.transfer};
    if (!shared.problem) return StatusCase::UpToDate{shared.lastSyncAt};
    if (*shared.problem == Problem::offline) return StatusCase::Offline{};
    return StatusCase::Problem{*shared.problem};
}

std::vector<Banner> computeBanners(Phase phase, std::optional<Problem> problem, const std::vector<RecentEntry>& recents,
                                   const std::set<std::string, std::less<>>& dismissed, Date now) {
    std::vector<Banner> banners;
    if (phase == Phase::signedIn && problem && *problem != Problem::offline) {
        Banner banner = Banner::problem(*problem);
        if (!dismissed.contains(banner.id)) banners.push_back(std::move(banner));
    }
    // The cut-off is exclusive, so an entry updated exactly conflictBannerSeconds ago is skipped.
    // The size check comes first, so the problem banner counts toward maxBanners. Conflict
    // dismissals are looked up under a "c:" prefix.
    const Date cutOff = now - std::chrono::duration<double>(conflictBannerSeconds);
    for (const RecentEntry& entry : recents) {
        if (banners.size() >= maxBanners) break;
        if (!entry.isConflict || !(entry.updatedAt > cutOff)) continue;
        if (dismissed.contains("c:" + entry.id)) continue;
        banners.push_back(Banner::conflict(entry));
    }
    return banners;
}

}  // namespace orvel::app
