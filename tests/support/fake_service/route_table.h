#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

namespace orvel::fake {

// The decoded path segments that "{}" placeholders of a route matched.
using Captures = std::vector<std::string>;
using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&, const Captures&)>;

// Routes on the raw request path, split into percent-decoded segments, so an
// item id holding an encoded "/" stays one segment (the server library's own
// routing works on the decoded path, where it would not).
class RouteTable {
public:
    // `pattern` is a path whose segments are literals or "{}", e.g. "/api/drive/items/{}/url".
    void add(std::string method, const std::string& pattern, RouteHandler handler);

    // Answers 404 for an unknown path, 405 for a known path with another method,
    // 400 for a path that does not decode.
    void dispatch(const httplib::Request& request, httplib::Response& response) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        RouteHandler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace orvel::fake
