#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/http/http_types.h"

namespace orvel::test {

// A scripted transport: answers (or failures) are queued and handed out in
// order, and every request is recorded. Like the real transport, it throws
// `Cancelled` when the calling task has been cancelled. Thread-safe.
class FakeTransport final : public HTTPTransport {
public:
    using Handler = std::function<HTTPResponse(const HTTPRequest&)>;

    // Queues one answer.
    FakeTransport& answer(int status, std::string body = "", HTTPHeaders headers = {});
    // Queues one failure: `send` throws `error` instead of answering.
    template <typename Error>
    FakeTransport& fail(Error error) {
        return failWith(std::make_exception_ptr(std::move(error)));
    }
    // Queues one step computed from the request (it may also throw).
    FakeTransport& then(Handler handler);
    // Answers every request once the queue is empty. Without it, an
    // unscripted request fails the running test.
    void otherwise(Handler handler);

    HTTPResponse send(const HTTPRequest& request) override;

    std::vector<HTTPRequest> requests() const;
    std::size_t requestCount() const;
    HTTPRequest request(std::size_t index) const;

private:
    FakeTransport& failWith(std::exception_ptr error);

    mutable std::mutex mutex_;
    std::deque<Handler> script_;
    Handler otherwise_;
    std::vector<HTTPRequest> requests_;
};

}  // namespace orvel::test
