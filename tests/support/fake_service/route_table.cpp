/*
 * Dispatches requests to handlers by decoded path segments. add splits each pattern once, when it
 * is registered. dispatch splits the raw request path, tries the routes in the order they were
 * added, and runs the first one whose segments and method both match. Route handlers get the "{}"
 * captures in left-to-right order.
 */
#include "tests/support/fake_service/route_table.h"

#include "tests/support/fake_service/http_answers.h"
#include "tests/support/fake_service/url_text.h"

#include <optional>

namespace orvel::fake {

namespace {

// Segment counts must be equal, so a pattern never matches a longer or shorter path. A "{}"
// matches any one segment, including an empty one.
std::optional<Captures> match(const std::vector<std::string>& pattern, const std::vector<std::string>& segments) {
    if (pattern.size() != segments.size()) return std::nullopt;
    Captures captures;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "{}") captures.push_back(segments[i]);
        else if (pattern[i] != segments[i]) return std::nullopt;
    }
    return captures;
}

}  // namespace

void RouteTable::add(std::string method, const std::string& pattern, RouteHandler handler) {
    // value() throws std::bad_optional_access for a pattern with a malformed escape, so such a
    // pattern fails at registration rather than at dispatch.
    routes_.push_back({std::move(method), pathSegments(pattern).value(), std::move(handler)});
}

void RouteTable::dispatch(const httplib::Request& request, httplib::Response& response) const {
    const std::optional<std::vector<std::string>> segments = pathSegments(rawPath(request.target));
    if (!segments) {
        answerError(response, 400, "bad_request", "the path does not decode");
        return;
    }
    // HEAD is served by the GET handler for the same path.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    bool pathKnown = false;
    for (const Route& route : routes_) {
        const std::optional<Captures> captures = match(route.segments, *segments);
        if (!captures) continue;
        // Set before the method test, so a path that matched only under other methods gives 405
        // rather than 404.
        pathKnown = true;
        if (route.method != method) continue;
        route.handler(request, response, *captures);
        return;
    }
    if (pathKnown) answerError(response, 405, "method_not_allowed", "this path does not take that method");
    else answerError(response, 404, "not_found", "no such endpoint");
}

}  // namespace orvel::fake
