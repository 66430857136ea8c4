/*
 * Parses the request line of the browser's redirect and builds the reply bytes, with no socket
 * code. requestTarget reads only the first line, response frames a finished page, and escape makes
 * texts safe to place in that page.
 */
#include "core/loopback/loopback_http.h"

#include <vector>

#include "common/text/unicode.h"

namespace orvel::LoopbackHTTP {
namespace {

// Only this many leading bytes are examined; a request line that ends later is rejected.
constexpr std::size_t maxRequestLineBytes = 8192;

// The parts of the line between runs of spaces.
std::vector<std::string_view> spaceSeparatedParts(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs of spaces, and leading or trailing spaces, yield no empty parts, so "GET  /a HTTP/1.1"
    // still gives three parts.
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) parts.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::string> requestTarget(std::string_view received) {
    std::string_view head = received.substr(0, maxRequestLineBytes);
    if (!unicode::isValidUTF8(head)) return std::nullopt;
    std::size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string_view::npos) return std::nullopt;

    auto parts = spaceSeparatedParts(head.substr(0, lineEnd));
    if (parts.size() != 3) return std::nullopt;
    // A target that does not start with '/', such as an absolute URL, is rejected.
    if (parts[0] != "GET" || !parts[2].starts_with("HTTP/1.") || !parts[1].starts_with('/')) {
        return std::nullopt;
    }
    return std::string(parts[1]);
}

std::string response(std::string_view html, int status) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Bad Request");
    bytes += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    // Content-Length counts the bytes of the UTF-8 page, not its characters.
    bytes += std::to_string(html.size());
    bytes += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    bytes += html;
    return bytes;
}

std::string escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped.push_back(c);
        }
    }
    return escaped;
}

}  // namespace orvel::LoopbackHTTP
