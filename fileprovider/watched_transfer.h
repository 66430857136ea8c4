#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/http/http_types.h"
#include "common/http/url.h"
#include "platform/fileprovider/progress.h"
#include "platform/http/session.h"
#include "platform/http/transfer.h"

namespace orvel {

// Which way the bytes of a transfer go, for its progress.
enum class TransferDirection { sending, receiving };

// Throws fp::Error::cocoa(userCancelled) when `caller` or the calling task
// has been cancelled already, so that a transfer that will not run touches
// nothing.
void throwIfCancelled(const fp::Progress& caller);

// One request over `session` as one operation of the caller's progress:
// - the transfer's own progress (bytes as units) becomes a child of `caller`
//   covering all of the caller's units; it reaches its total only when
//   `succeeded` is called, so a failed transfer never shows the caller's work
//   as done;
// - cancelling `caller` (its cancellation handler is replaced) or the calling
//   task's stop token stops the transfer, also when either came before it
//   started: nothing is sent then.
// Failures, from the constructor and from perform(): fp::Error::cocoa(userCancelled)
// when cancelled, whatever else failed; a curl::TransferError as
// `asDriveError` gives it; anything else (the body sink's or source's
// failures) unchanged.
class WatchedTransfer {
public:
    WatchedTransfer(const curl::Session& session, const std::string& method, const URL& url, const HTTPHeaders& headers,
                    std::shared_ptr<fp::Progress> caller, TransferDirection direction);

    void setBodyFile(int fd, std::uint64_t size) { transfer_.setBodyFile(fd, size); }
    void setBodySink(curl::Transfer::BodySink sink) { transfer_.setBodySink(std::move(sink)); }

    [[nodiscard]] curl::ResponseHead perform();
    // Completes the transfer's progress once its result is in place.
    void succeeded(std::uint64_t bytes);

private:
    curl::Transfer transfer_;
    std::shared_ptr<fp::Progress> caller_;
    std::shared_ptr<fp::Progress> own_;
    TransferDirection direction_;
};

}  // namespace orvel
