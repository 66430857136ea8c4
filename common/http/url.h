#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// An absolute URL with an authority ("scheme://host[:port]/path?query#fragment"),
// the only kind the service, the authorization server and signed transfers use.
struct URL {
    std::string text;      // the whole URL as given
    std::string scheme;    // lower case
    std::string userInfo;  // before "@" in the authority; usually empty
    std::string host;      // lower case; IPv6 literals keep their brackets
    std::optional<int> port;
    std::string path;  // from the first "/" after the authority, may be empty
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // None for text that is not such a URL: no scheme or host, spaces,
    // control or non-ASCII characters, a port outside 1-65535.
    [[nodiscard]] static std::optional<URL> parse(std::string_view text);

    [[nodiscard]] bool isHTTP() const { return scheme == "http" || scheme == "https"; }
    // "scheme://authority" as written in `text`.
    [[nodiscard]] std::string origin() const;

    bool operator==(const URL& other) const { return text == other.text; }
};

// "scheme://authority" + the base's path without its trailing "/"s + `path`
// (which starts with "/"), so exactly one "/" joins them. The base's query
// and fragment are not carried over.
[[nodiscard]] std::string appendingPath(const URL& base, std::string_view path);

}  // namespace orvel
