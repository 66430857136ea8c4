#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::fake {

// One request as the service received it.
struct RecordedRequest {
    std::string method;
    std::string target;  // raw, as sent: path and query, percent-encoded
    std::string path;    // raw path, without the query
    std::multimap<std::string, std::string> headers;
    std::string body;

    // The first value of a header, names compared without case; empty when absent.
    std::string header(std::string_view name) const;
};

// Every request the service received, in order of arrival. Thread-safe.
class RequestLog {
public:
    void record(RecordedRequest request);
    // Requests whose raw path is exactly `path`, e.g. "/oauth/token".
    std::size_t count(std::string_view path) const;
    std::vector<RecordedRequest> all() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace orvel::fake
