/*
 * Collects received requests for tests to inspect later. Each member locks the same mutex, so
 * server threads can record while a test thread counts or copies. all() returns a snapshot copy
 * that later records do not change.
 */
#include "tests/support/fake_service/request_log.h"

#include "tests/support/fake_service/ascii_case.h"

namespace orvel::fake {

std::string RecordedRequest::header(std::string_view name) const {
    // The multimap orders keys case-sensitively, so among case variants such as "Accept" and
    // "accept" the first in that order wins.
    for (const auto& [key, value] : headers) {
        if (equalIgnoringASCIICase(key, name)) return value;
    }
    return {};
}

void RequestLog::record(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

std::size_t RequestLog::count(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        requests_.begin(), requests_.end(), [&](const RecordedRequest& request) { return request.path == path; }));
}

std::vector<RecordedRequest> RequestLog::all() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace orvel::fake
