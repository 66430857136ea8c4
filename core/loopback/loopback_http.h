#pragma once

#include <optional>
#include <string>
#include <string_view>

// The HTTP side of the sign-in's loopback redirect, free of any socket code:
// the listener hands it the bytes it has received and sends back what it builds.
namespace orvel::LoopbackHTTP {

// The request target of a complete "GET <absolute path> HTTP/1.x" request line
// found within the first 8192 bytes; none for anything else (an incomplete or
// over-long line, another method, a relative target, bytes that are not UTF-8).
// Headers and body are never read.
[[nodiscard]] std::optional<std::string> requestTarget(std::string_view received);

// The complete HTTP/1.1 response bytes for an HTML page: "200 OK" or, for any
// other status, that status with the reason "Bad Request"; the connection closes
// after it and nothing is cached.
[[nodiscard]] std::string response(std::string_view html, int status);

// Text made safe for HTML text and double-quoted attribute values: "&", "<",
// ">" and the double quote become entities; the apostrophe stays.
[[nodiscard]] std::string escape(std::string_view text);

}  // namespace orvel::LoopbackHTTP
