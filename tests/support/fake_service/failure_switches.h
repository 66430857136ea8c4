#pragma once

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::fake {

// How one request misbehaves.
struct Misbehaviour {
    enum class Kind { fail, delay, notJSON, dropConnection };
    Kind kind = Kind::fail;
    int status = 500;                    // fail, notJSON
    std::string body;                    // fail
    std::chrono::milliseconds delay{0};  // delay: then the request is served normally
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

    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<Switch> switches_;
    bool stopping_ = false;
};

}  // namespace orvel::fake
