#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/http/http_types.h"
#include "platform/http/session.h"

namespace orvel {

// "OrvelDrive-macOS/" + the application's short version: the User-Agent of
// every service and authorization-server request. The service knows the client
// by this name on every desktop, so the text stays as it is.
[[nodiscard]] std::string userAgent(std::string_view appVersion);

// The HTTP transport of both programs, over libcurl (it stands for the
// platform's URL session). Each transport owns one session; copies share it.
// `send` may run for many requests at once on one transport; it keeps nothing
// between requests and never retries.
class CurlTransport final : public HTTPTransport {
public:
    static constexpr std::uint64_t maxResponseBytes = std::uint64_t{256} * 1024 * 1024;

    // The session every service and authorization-server request shares: 30 s
    // connect and idle time-outs, 120 s for a whole request, bodies up to
    // `maxResponseBytes`, no cache.
    [[nodiscard]] static curl::SessionSettings standardSettings(std::string userAgent);

    // With the User-Agent of the running program's bundle version.
    CurlTransport();
    explicit CurlTransport(std::string userAgent);
    explicit CurlTransport(curl::SessionSettings settings);

    // Every HTTP status is returned as a response, headers under lower-case
    // names. Throws `Cancelled` when the calling task is cancelled, otherwise
    // the `curl::TransferError` as `asDriveError` gives it.
    HTTPResponse send(const HTTPRequest& request) override;

private:
    curl::Session session_;
};

}  // namespace orvel
