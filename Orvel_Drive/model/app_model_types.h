#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "common/time/date.h"
#include "core/recents/recent_entry.h"
#include "shared/status/problem.h"

// The values of the application's observable state: the account phase, the
// sync status the status item and the popover show, the running transfer and
// the popover's banners. Plain values, free of Qt.
namespace orvel::app {

enum class Phase { signedOut, signingIn, signedIn };

// An upload or a download running in the domain.
struct Transfer {
    bool uploading = false;
    std::int64_t filesDone = 0;
    std::int64_t filesTotal = 1;  // at least 1
    std::int64_t bytesDone = 0;
    std::int64_t bytesTotal = 0;
    double fraction = 0;  // 0 to 1

    bool operator==(const Transfer&) const = default;
};

// The sync status, one case each.
namespace StatusCase {
struct UpToDate {
    std::optional<Date> lastSyncAt;
    bool operator==(const UpToDate&) const = default;
};
struct Transferring {
    Transfer transfer;
    bool operator==(const Transferring&) const = default;
};
struct Problem {
    orvel::Problem problem;
    bool operator==(const Problem&) const = default;
};
struct SignedOut {
    bool operator==(const SignedOut&) const = default;
};
struct Paused {
    bool operator==(const Paused&) const = default;
};
struct Offline {
    bool operator==(const Offline&) const = default;
};
}  // namespace StatusCase

using Status = std::variant<StatusCase::UpToDate, StatusCase::Transferring, StatusCase::Problem, StatusCase::SignedOut,
                            StatusCase::Paused, StatusCase::Offline>;

// One banner of the popover: a recorded problem, or a recent conflict copy.
struct Banner {
    using Kind = std::variant<orvel::Problem, RecentEntry>;

    std::string id;  // "p:" + the problem's raw value, or "c:" + the entry's id
    Kind kind;

    [[nodiscard]] static Banner problem(orvel::Problem problem) {
        return Banner{"p:" + std::string(rawValue(problem)), problem};
    }
    [[nodiscard]] static Banner conflict(RecentEntry entry) {
        std::string id = "c:" + entry.id;
        return Banner{std::move(id), std::move(entry)};
    }

    bool operator==(const Banner&) const = default;
};

}  // namespace orvel::app
