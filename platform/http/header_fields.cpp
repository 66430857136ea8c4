/*
 * Checks request methods and header fields before they reach libcurl, and formats header lines the
 * way libcurl takes them. It also collects response header lines into a map keyed by lowercase
 * name, holding only the latest response.
 */
#include "platform/http/header_fields.h"

#include <algorithm>

#include "common/text/ascii.h"
#include "platform/http/transfer_error.h"

namespace orvel::curl {
namespace {

bool isTokenCharacter(char c) noexcept {
    if (ascii::isAlphanumeric(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text) noexcept {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

bool isToken(std::string_view text) noexcept {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter);
}

void checkMethod(std::string_view method) {
    if (!isToken(method)) throw TransferError(TransferError::Kind::unsendableRequest, "request method cannot be sent");
}

void checkRequestHeader(std::string_view name, std::string_view value) {
    if (!isToken(name)) {
        throw TransferError(TransferError::Kind::unsendableRequest, "request header name cannot be sent");
    }
    // The explicit length keeps the NUL in the set; a plain literal would end at it. A CR or LF
    // would start an extra header line.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw TransferError(TransferError::Kind::unsendableRequest, "request header value holds a line break or NUL");
    }
}

std::string requestHeaderLine(std::string_view name, std::string_view value) {
    std::string line(name);
    if (value.empty()) {
        // libcurl drops a header written "Name:" with nothing after it. "Name;" sends it with an
        // empty value.
        line += ';';
    } else {
        line += ": ";
        line += value;
    }
    return line;
}

void ResponseHeaderCollector::addLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A status line starts a new response, such as after a redirect or an interim reply, so
        // earlier headers are discarded.
        headers_.clear();
        return;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view rawName = line.substr(0, colon);
    // A name containing blanks, as in a line that starts with whitespace, fails here and the line
    // is skipped.
    if (!isToken(rawName)) return;
    std::string name = ascii::lowercased(rawName);
    const std::string_view value = trimmed(line.substr(colon + 1));
    auto [entry, inserted] = headers_.try_emplace(std::move(name), value);
    if (!inserted) {
        entry->second += ", ";
        // Repeated fields join in order: "Vary: a" then "vary: b" gives "a, b".
        entry->second += value;
    }
}

}  // namespace orvel::curl
