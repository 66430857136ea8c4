#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/http/http_types.h"
#include "platform/http/session_settings.h"
#include "platform/http/transfer_error.h"

// Tests: tests/platform/http/transfer_body_file_test.cpp and, through the
// transport, tests/shared/transport/curl_transport_test.cpp.
namespace orvel::curl {

class ConnectionCache;

// Bytes moved so far; a total is 0 while unknown.
struct TransferProgress {
    std::uint64_t sentBytes = 0;
    std::uint64_t bytesToSend = 0;
    std::uint64_t receivedBytes = 0;
    std::uint64_t bytesToReceive = 0;
};

// Status and header fields (names in lower case) of the final response.
struct ResponseHead {
    int status = 0;
    HTTPHeaders headers;
};

// One request over a session, performed once on the calling thread. Every
// HTTP status is a result. Failures throw:
// - `Cancelled` when the calling task's stop token (`currentStopToken()`) is
//   triggered before or during the transfer;
// - TransferError (not HTTP, "not an HTTP response") for a URL or redirect to
//   a protocol other than http and https, or from https to http;
// - TransferError (credentials in URL) for a URL or redirect that carries a
//   user name or password, before anything is sent to it;
// - TransferError (body too large, "response body too large") beyond the
//   session's cap;
// - TransferError (failed) with libcurl's description of any other failure
//   (never the URL or a header value), or "request body ended early" when a
//   body file holds fewer bytes than announced;
// - std::system_error with the errno of a failed read of a body file;
// - whatever the body sink or progress observer throws.
class Transfer {
public:
    using BodySink = std::function<void(std::string_view chunk)>;
    using ProgressObserver = std::function<void(const TransferProgress&)>;

    Transfer(Transfer&&) noexcept;
    Transfer& operator=(Transfer&&) noexcept;
    ~Transfer();

    // The request body; `bytes` must stay valid until perform() returns.
    void setBody(std::string_view bytes);
    // Streams the request body from an open file: `size` bytes from its start,
    // read with pread (the descriptor's offset is neither used nor moved), so
    // the body is never held in memory and can be sent again on a redirect.
    // `fd` must stay open until perform() returns. Replaces a body set before,
    // as setBody replaces this one.
    void setBodyFile(int fd, std::uint64_t size);
    // Receives the response body chunk by chunk; without one it is dropped.
    void setBodySink(BodySink sink);
    // Called as bytes move (and about once a second while waiting); may throw to stop.
    void setProgressObserver(ProgressObserver observer);

    ResponseHead perform();

private:
    friend class Session;
    struct Impl;
    Transfer(std::shared_ptr<const SessionSettings> settings, std::shared_ptr<ConnectionCache> cache,
             std::string method, std::string url, const HTTPHeaders& headers);

    std::unique_ptr<Impl> impl_;
};

}  // namespace orvel::curl
