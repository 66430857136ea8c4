/*
 * Maps the account phase and the sync status to one of the symbol names the status item draws. Any
 * phase other than signedIn shows the slashed cloud without looking at the status.
 */
#include "Orvel_Drive/app/status_symbol.h"

#include <type_traits>

namespace orvel::app {

std::string_view statusSymbol(Phase phase, const Status& status) {
    if (phase != Phase::signedIn) return "icloud.slash";
    return std::visit(
        [](const auto& value) -> std::string_view {
            using Case = std::decay_t<decltype(value)>;
            // A paused or offline sync shows the same slashed cloud as a signed-out account.
            if constexpr (std::is_same_v<Case, StatusCase::Paused> || std::is_same_v<Case, StatusCase::Offline>) {
                return "icloud.slash";
            } else if constexpr (std::is_same_v<Case, StatusCase::Problem>) {
                return "exclamationmark.icloud";
            } else if constexpr (std::is_same_v<Case, StatusCase::Transferring>) {
                // The transfer's direction picks the arrow: up while uploading, down otherwise.
                return value.transfer.uploading ? "icloud.and.arrow.up" : "icloud.and.arrow.down";
            } else {
                // Every remaining status case shows the plain cloud.
                return "icloud";
            }
        },
        status);
}

}  // namespace orvel::app
