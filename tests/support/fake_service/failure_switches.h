#pragma once

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_service/held_request.h"

namespace orvel::fake {

// How one request misbehaves.
struct Misbehaviour {
    enum class Kind { fail, delay, notJSON, dropConnection, hold, holdAnswer };
    Kind kind = Kind::fail;
    int status = 500;                    // fail, notJSON
    std::string body;                    // fail
    std::chrono::milliseconds delay{0};  // delay: then the request is served normally
    std::shared_ptr<HeldRequest> held;   // hold: then the request is served normally; holdAnswer: served first
};

// Switches that make the next requests fail, wait, answer garbage or hang up.
// Each switch covers a number of requests, optionally only those whose raw
// path starts with a prefix; a request takes the first matching switch.
// Thread-safe.
class FailureSwitches {
public:
    static constexpr int always = std::numeric_limits<int>::max();

    // Answers `status` with `body` (as JSON when it is not empty).
    void failNext(int count, int status, std::string body = {}, std::string pathPrefix = {});
    // Holds each request for `delay` before serving it normally.
    void delayNext(int count, std::chrono::milliseconds delay, std::string pathPrefix = {});
    // Holds the next request until the returned handle releases it (or the
    // service stops), then serves it normally.
    std::shared_ptr<HeldRequest> holdNext(std::string pathPrefix = {});
    // Serves the next request (its change is made) and holds its answer
    // until the returned handle releases it (or the service stops), as when
    // a client is stopped right after the service did what it asked.
    std::shared_ptr<HeldRequest> holdAnswerNext(std::string pathPrefix = {});
    // Answers `status` with a body that is not JSON.
    void answerNotJSONNext(int count, std::string pathPrefix = {}, int status = 200);
    // Closes the connection without any answer.
    void dropConnectionNext(int count, std::string pathPrefix = {});
    void clear();

    // For the server: the misbehaviour of one arriving request, if any.
    std::optional<Misbehaviour> take(std::string_view path);
    // Waits for `delay`; returns early when the service stops.
    void wait(std::chrono::milliseconds delay);
    void stop();

private:
    struct Switch {
        int remaining;
        std::string pathPrefix;
        Misbehaviour misbehaviour;
    };
    void add(int count, std::string pathPrefix, Misbehaviour misbehaviour);
    std::shared_ptr<HeldRequest> addHeld(std::string pathPrefix, Misbehaviour::Kind kind);

    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<Switch> switches_;
    std::vector<std::shared_ptr<HeldRequest>> held_;  // released when the service stops
    bool stopping_ = false;
};

}  // namespace orvel::fake
