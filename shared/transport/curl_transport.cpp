#include "shared/transport/curl_transport.h"

#include <utility>

#include "platform/bundle.h"
#include "shared/transport/transfer_failure.h"

namespace orvel {

std::string userAgent(std::string_view appVersion) {
    std::string text = "OrvelDrive-macOS/";
    text += appVersion;
    return text;
}

curl::SessionSettings CurlTransport::standardSettings(std::string userAgent) {
    using std::chrono::seconds;
    curl::SessionSettings settings;
    settings.userAgent = std::move(userAgent);
    // One idle limit stands for both the session's wait for data and each
    // request's own (60 s): the shorter one, which also bounds connecting.
    settings.connectTimeout = seconds(30);
    settings.idleTimeout = seconds(30);
    settings.totalTimeout = seconds(120);
    settings.maxResponseBytes = maxResponseBytes;
    return settings;
}

CurlTransport::CurlTransport() : CurlTransport(userAgent(Bundle::main().appVersion())) {}

CurlTransport::CurlTransport(std::string userAgent) : CurlTransport(standardSettings(std::move(userAgent))) {}

CurlTransport::CurlTransport(curl::SessionSettings settings) : session_(std::move(settings)) {}

HTTPResponse CurlTransport::send(const HTTPRequest& request) {
    try {
        curl::Transfer transfer = session_.transfer(request.method, request.url, request.headers);
        if (request.body) transfer.setBody(*request.body);
        HTTPResponse response;
        transfer.setBodySink([&response](std::string_view chunk) { response.body.append(chunk); });
        curl::ResponseHead head = transfer.perform();
        response.status = head.status;
        response.headers = std::move(head.headers);
        return response;
    } catch (const curl::TransferError& error) {
        // The drive and the authorization server see every request that
        // produced no answer alike.
        throw asDriveError(error);
    }
}

}  // namespace orvel
