/*
 * Turns a sync Status into the symbol, tint and texts the status card shows, reading every text
 * from the localization table. statusPresentation visits the status variant with one branch per
 * case. The transfer case goes through transferPresentation, which uses currentFileNumber to count
 * the file being worked on.
 */
#include "Orvel_Drive/views/popover/status_presentation.h"

#include <type_traits>

#include "Orvel_Drive/views/components/byte_text.h"
#include "Orvel_Drive/views/components/relative_time.h"
#include "platform/text_format.h"
#include "shared/status/problem.h"

namespace orvel::app {
namespace {

StatusPresentation transferPresentation(const Transfer& transfer, const LocalizationTable& table) {
    // The title carries the current file number and the total; for example, 3 of 10 files done
    // gives 4 and 10.
    const char* titleKey = transfer.uploading ? "status.uploading %lld %lld" : "status.downloading %lld %lld";
    StatusPresentation shown{
        .symbol = transfer.uploading ? "arrow.up" : "arrow.down",
        .tint = Tint::accent,
        .title = formatText(table.text(titleKey), {currentFileNumber(transfer), transfer.filesTotal}),
        .progress = transfer.fraction,
    };
    // A total of one byte or less is no size worth showing.
    if (transfer.bytesTotal > 1) {
        shown.detail = formatText(table.text("status.bytes %@ %@"),
                                  {byteText(transfer.bytesDone, table), byteText(transfer.bytesTotal, table)});
    }
    return shown;
}

}  // namespace

std::int64_t currentFileNumber(const Transfer& transfer) noexcept {
    // The +1 is taken only while filesDone is below filesTotal, so the result never exceeds the
    // total: 3 of 10 gives 4, 10 of 10 gives 10, and 12 of 10 gives 10.
    return transfer.filesDone < transfer.filesTotal ? transfer.filesDone + 1 : transfer.filesTotal;
}

StatusPresentation statusPresentation(const Status& status, Date now, const LocalizationTable& table) {
    return std::visit(
        [&](const auto& value) -> StatusPresentation {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, StatusCase::UpToDate>) {
                // With no last sync time the detail is the first-sync text; otherwise it is the
                // age of lastSyncAt, measured up to `now`.
                std::string detail = value.lastSyncAt ? formatText(table.text("status.updated %@"),
                                                                   {relativeTime(*value.lastSyncAt, now, table)})
                                                      : table.text("status.firstSync");
                return {.symbol = "checkmark",
                        .tint = Tint::ok,
                        .title = table.text("status.upToDate"),
                        .detail = std::move(detail)};
            } else if constexpr (std::is_same_v<Case, StatusCase::Transferring>) {
                return transferPresentation(value.transfer, table);
            } else if constexpr (std::is_same_v<Case, StatusCase::Problem>) {
                // A problem has no detail line, so the card hides it, and the title comes from the
                // problem itself.
                return {.symbol = "exclamationmark", .tint = Tint::error, .title = title(value.problem, table)};
            } else if constexpr (std::is_same_v<Case, StatusCase::SignedOut>) {
                return {.symbol = "person.crop.circle.badge.questionmark",
                        .tint = Tint::gray,
                        .title = table.text("menu.status.signedOut")};
            } else if constexpr (std::is_same_v<Case, StatusCase::Paused>) {
                return {.symbol = "pause.fill",
                        .tint = Tint::warning,
                        .title = table.text("menu.status.paused"),
                        .detail = table.text("status.paused.hint")};
            } else {
                // Every remaining case must be Offline, so a new Status case without a branch of
                // its own stops the build here instead of taking the offline look.
                static_assert(std::is_same_v<Case, StatusCase::Offline>);
                return {.symbol = "wifi.slash",
                        .tint = Tint::gray,
                        .title = table.text("problem.offline"),
                        .detail = table.text("status.offline.hint")};
            }
        },
        status);
}

}  // namespace orvel::app
