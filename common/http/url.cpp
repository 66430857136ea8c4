/*
 * Splits an absolute URL into scheme, user info, host, port, path, query and fragment in one
 * left-to-right pass, keeping the given text for equality and origin. parse returns none at the
 * first bad character, scheme, host or port. origin and appendingPath rebuild strings from the
 * kept text and the parsed path.
 */
#include "common/http/url.h"

#include <algorithm>

#include "common/text/ascii.h"

namespace orvel {
namespace {

bool isSchemeCharacter(char c, bool first) {
    if (ascii::isLetter(c)) return true;
    return !first && (ascii::isDigit(c) || c == '+' || c == '-' || c == '.');
}

bool validHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') return host.size() > 2 && host.back() == ']';
    return std::all_of(host.begin(), host.end(), [](char c) {
        return ascii::isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
    });
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    for (unsigned char c : text) {
        // Spaces, control bytes, DEL and all non-ASCII bytes are refused up front, so later steps
        // see only printable ASCII.
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    }
    URL url;
    url.text = std::string(text);

    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text[i], i == 0)) return std::nullopt;
    }
    url.scheme = ascii::lowercased(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);

    std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    // The last "@" ends the user info, so "a@b@host" keeps "a@b" as user info.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        url.userInfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::size_t portColon = authority.rfind(':');
    // A ":" is the port separator only when no "]" follows it. "[::1]" keeps its colons in the
    // host, while "[::1]:8080" splits after the "]". An empty port, as in "host:", leaves port
    // unset.
    if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
        host = authority.substr(0, portColon);
        std::string_view port = authority.substr(portColon + 1);
        if (!port.empty()) {
            const bool digits = std::all_of(port.begin(), port.end(), [](char c) { return ascii::isDigit(c); });
            // At most five digits keeps stoi within int range before the 1-65535 check.
            if (port.size() > 5 || !digits) return std::nullopt;
            int number = std::stoi(std::string(port));
            if (number < 1 || number > 65535) return std::nullopt;
            url.port = number;
        }
    }
    if (!validHost(host)) return std::nullopt;
    url.host = ascii::lowercased(host);

    // The fragment is cut off first, so a "?" inside it stays in the fragment.
    std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    url.path = std::string(rest);
    return url;
}

std::string URL::origin() const {
    std::string_view view = text;
    // This relies on text holding the "//" that parse requires. Scheme characters cannot contain
    // "/", so the first "//" follows the scheme.
    std::size_t start = view.find("//") + 2;
    std::size_t end = view.find_first_of("/?#", start);
    return std::string(view.substr(0, end));
}

std::string appendingPath(const URL& base, std::string_view path) {
    std::string_view basePath = base.path;
    while (!basePath.empty() && basePath.back() == '/') basePath.remove_suffix(1);
    std::string text = base.origin();
    text += basePath;
    text += path;
    return text;
}

}  // namespace orvel
