#pragma once

#include <stdexcept>
#include <string>

namespace orvel::curl {

// Why a transfer produced no HTTP response. The text is fixed or libcurl's
// description of its code: never the URL, a header value or a body.
class TransferError : public std::runtime_error {
public:
    enum class Kind {
        // The method or a header field cannot be sent as given; nothing was sent.
        unsendableRequest,
        // The URL or a redirect names a protocol other than http and https, or
        // leads from https down to http.
        notHTTP,
        // The URL or a redirect carries a user name or password, which would
        // be sent as an Authorization header to whichever host it names.
        credentialsInURL,
        // The response body is larger than the session allows.
        bodyTooLarge,
        // Any other failure of the connection or the exchange.
        failed,
    };

    TransferError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}

    [[nodiscard]] Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

}  // namespace orvel::curl
