/*
 * A scripted HTTP transport for tests. answer, failWith and then queue one step each, and each
 * send consumes the oldest step. Once the queue is empty, the otherwise handler serves every later
 * request. Each request that gets past the cancellation check is recorded before its step runs,
 * unscripted ones included. One mutex guards the queue, the fallback and the log.
 */
#include "tests/support/fake_transport.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "common/concurrency/cancellation.h"

namespace orvel::test {

FakeTransport& FakeTransport::answer(int status, std::string body, HTTPHeaders headers) {
    // The response is built once and copied out on every call.
    return then([response = HTTPResponse{status, std::move(headers), std::move(body)}](const HTTPRequest&) {
        return response;
    });
}

FakeTransport& FakeTransport::failWith(std::exception_ptr error) {
    // Every call rethrows the same stored exception object.
    return then([error](const HTTPRequest&) -> HTTPResponse { std::rethrow_exception(error); });
}

FakeTransport& FakeTransport::then(Handler handler) {
    std::lock_guard guard(mutex_);
    script_.push_back(std::move(handler));
    return *this;
}

void FakeTransport::otherwise(Handler handler) {
    std::lock_guard guard(mutex_);
    otherwise_ = std::move(handler);
}

HTTPResponse FakeTransport::send(const HTTPRequest& request) {
    // Runs before anything is recorded, so if it throws, the request is not logged and no step is
    // consumed.
    checkCancellation();
    Handler next;
    {
        std::lock_guard guard(mutex_);
        requests_.push_back(request);
        if (!script_.empty()) {
            next = std::move(script_.front());
            script_.pop_front();
        } else {
            // The fallback is copied, not moved, so it keeps serving every later unscripted
            // request.
            next = otherwise_;
        }
    }
    if (!next) {
        // ADD_FAILURE marks the test failed without stopping it; the throw then ends this send in
        // the caller.
        ADD_FAILURE() << "unscripted request: " << request.method << " " << request.url;
        throw std::logic_error("unscripted request");
    }
    // Outside the mutex: a step may block or send through this transport again.
    return next(request);
}

std::vector<HTTPRequest> FakeTransport::requests() const {
    std::lock_guard guard(mutex_);
    return requests_;
}

std::size_t FakeTransport::requestCount() const {
    std::lock_guard guard(mutex_);
    return requests_.size();
}

HTTPRequest FakeTransport::request(std::size_t index) const {
    std::lock_guard guard(mutex_);
    // An index at or past the number of recorded requests throws std::out_of_range.
    if (index >= requests_.size()) throw std::out_of_range("no such recorded request");
    return requests_[index];
}

}  // namespace orvel::test
