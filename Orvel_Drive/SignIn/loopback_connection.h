#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "common/files/unique_fd.h"

namespace orvel::app {

// One browser connection of the loopback listener, non-blocking, owned by
// the listener's poll thread. It gathers the request line (a browser may
// send it in several segments), may be kept open for the sign-in's answer,
// writes one answer and then reads whatever the browser still sends until
// it hangs up, so closing never resets a connection whose answer is in flight.
class LoopbackConnection {
public:
    using Clock = std::chrono::steady_clock;

    enum class Phase {
        readingRequest,  // waiting for a complete request line
        kept,            // carried the code; waits for the sign-in's answer
        answering,       // writing its answer
        draining,        // answer written and shut down; waiting for the browser to close
        closed,
    };

    LoopbackConnection(UniqueFd fd, Clock::time_point deadline) : fd_(std::move(fd)), deadline_(deadline) {}

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] Phase phase() const noexcept { return phase_; }
    // When a connection in any phase but `kept` is given up.
    [[nodiscard]] Clock::time_point deadline() const noexcept { return deadline_; }
    [[nodiscard]] bool isExpired(Clock::time_point now) const noexcept {
        return phase_ != Phase::kept && phase_ != Phase::closed && now >= deadline_;
    }
    // The events the poll thread waits for.
    [[nodiscard]] short pollEvents() const noexcept;

    // Reads what has arrived. While the request line is incomplete, keeps up
    // to `maxLine` bytes; afterwards discards what comes. The peer's end of
    // stream closes the connection, except while its answer is being written.
    void receive(std::size_t maxLine);

    // The request line with its "\r\n" once it has arrived within the first
    // `maxLine` bytes; none while it has not.
    [[nodiscard]] std::optional<std::string> requestLine(std::size_t maxLine) const;
    // Whether `maxLine` bytes came without a line end: the line is too long.
    [[nodiscard]] bool isOverLong(std::size_t maxLine) const noexcept;

    // Keeps the connection that carried the code for the sign-in's answer.
    void keep() noexcept {
        phase_ = Phase::kept;
        carriesCode_ = true;
    }
    [[nodiscard]] bool carriesCode() const noexcept { return carriesCode_; }
    // Starts writing `bytes`; the connection closes once they are written
    // and the browser has hung up, or at `deadline`.
    void answer(std::string bytes, Clock::time_point deadline);
    // Writes what the socket takes now.
    void send();
    void close() noexcept;

private:
    UniqueFd fd_;
    Clock::time_point deadline_;
    Phase phase_ = Phase::readingRequest;
    std::string received_;
    std::string outbox_;
    std::size_t sent_ = 0;
    bool carriesCode_ = false;
    bool peerEnded_ = false;
};

}  // namespace orvel::app
