#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvel {

using HTTPHeaders = std::map<std::string, std::string>;

// One request as the drive and OAuth clients build it.
struct HTTPRequest {
    std::string method;
    std::string url;      // absolute, query included
    HTTPHeaders headers;  // names as the caller wrote them
    std::optional<std::string> body;

    bool operator==(const HTTPRequest&) const = default;
};

// One HTTP answer, whatever its status.
struct HTTPResponse {
    int status = 0;
    HTTPHeaders headers;  // every name in lower case
    std::string body;

    bool operator==(const HTTPResponse&) const = default;
};

// The one seam through which every service and authorization-server request
// leaves the process. Every HTTP answer is a result, 401 and 500 included; it
// throws only when no HTTP answer was obtained (the error type is the
// implementation's, `Cancelled` when the current task was cancelled).
// Implementations must accept concurrent calls.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual HTTPResponse send(const HTTPRequest& request) = 0;
};

}  // namespace orvel
