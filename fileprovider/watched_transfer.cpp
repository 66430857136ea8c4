#include "fileprovider/watched_transfer.h"

#include <algorithm>
#include <limits>
#include <stop_token>
#include <utility>

#include "common/concurrency/cancellation.h"
#include "platform/fileprovider/error.h"
#include "shared/transport/transfer_failure.h"

namespace orvel {
namespace {

std::int64_t units(std::uint64_t bytes) {
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(bytes, most));
}

curl::Transfer prepared(const curl::Session& session, const std::string& method, const URL& url,
                        const HTTPHeaders& headers) {
    try {
        return session.transfer(method, url.text, headers);
    } catch (const curl::TransferError& error) {
        throw asDriveError(error);
    }
}

// Bytes as units. Short of the total until the transfer has succeeded: the
// last byte in is not yet a file in place or an upload the server accepted.
void report(fp::Progress& own, std::uint64_t moved, std::uint64_t total) {
    if (total == 0) {
        own.setCompletedUnitCount(units(moved));
        return;
    }
    own.setTotalUnitCount(units(total));
    own.setCompletedUnitCount(units(std::min(moved, total - 1)));
}

}  // namespace

void throwIfCancelled(const fp::Progress& caller) {
    if (caller.isCancelled() || currentStopToken().stop_requested()) {
        throw fp::Error::cocoa(fp::CocoaCode::userCancelled);
    }
}

WatchedTransfer::WatchedTransfer(const curl::Session& session, const std::string& method, const URL& url,
                                 const HTTPHeaders& headers, std::shared_ptr<fp::Progress> caller,
                                 TransferDirection direction)
    : transfer_(prepared(session, method, url, headers)), caller_(std::move(caller)), own_(fp::Progress::make(0)),
      direction_(direction) {}

curl::ResponseHead WatchedTransfer::perform() {
    transfer_.setProgressObserver(
        [own = own_, sending = direction_ == TransferDirection::sending](const curl::TransferProgress& progress) {
            if (sending) report(*own, progress.sentBytes, progress.bytesToSend);
            else report(*own, progress.receivedBytes, progress.bytesToReceive);
        });
    caller_->addChild(own_, caller_->totalUnitCount());

    // Either way of cancelling reaches libcurl's progress callback through one
    // token. The handler may outlive this call; it then stops nothing.
    std::stop_source stop;
    caller_->setCancellationHandler([stop]() mutable { stop.request_stop(); });
    const std::stop_callback onTaskStop(currentStopToken(), [stop]() mutable { stop.request_stop(); });
    try {
        const CancellationScope scope(stop.get_token());
        return transfer_.perform();
    } catch (const Cancelled&) {
        throw fp::Error::cocoa(fp::CocoaCode::userCancelled);
    } catch (...) {
        // A cancelled transfer reports only that, whatever else went wrong.
        if (stop.stop_requested()) throw fp::Error::cocoa(fp::CocoaCode::userCancelled);
        try {
            throw;
        } catch (const curl::TransferError& error) {
            throw asDriveError(error);
        }
    }
}

void WatchedTransfer::succeeded(std::uint64_t bytes) {
    // An empty body still completes: one unit stands for it.
    const std::int64_t done = std::max<std::int64_t>(units(bytes), 1);
    own_->setTotalUnitCount(done);
    own_->setCompletedUnitCount(done);
}

}  // namespace orvel
