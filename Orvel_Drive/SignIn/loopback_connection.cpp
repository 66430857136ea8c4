/*
 * Implements the per-connection state machine that the listener's poll thread drives after each
 * poll pass. receive fills the request buffer only while readingRequest. answer switches to
 * answering with a fresh deadline. send writes until the outbox is empty, then shuts down writing
 * and moves to draining. close drops the socket and both buffers.
 */
#include "Orvel_Drive/SignIn/loopback_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace orvel::app {

short LoopbackConnection::pollEvents() const noexcept {
    switch (phase_) {
        // While answering, reading is still polled so that the browser's hang-up is noticed; once
        // it has ended its side, POLLIN would report end of stream on every pass.
        case Phase::answering: return peerEnded_ ? POLLOUT : POLLIN | POLLOUT;
        case Phase::closed: return 0;
        default: return POLLIN;
    }
}

void LoopbackConnection::receive(std::size_t maxLine) {
    if (phase_ == Phase::closed) return;
    std::array<char, 8192> chunk;
    const ssize_t got = ::recv(fd_.get(), chunk.data(), chunk.size(), 0);
    if (got < 0) {
        // Interrupted or would-block reads leave the connection for the next pass; any other error
        // closes it.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) close();
        return;
    }
    if (got == 0) {
        // A browser that stops sending may still read its answer.
        peerEnded_ = true;
        if (phase_ != Phase::answering) close();
        return;
    }
    // Only the first maxLine bytes are kept, so memory stays bounded: with 8000 kept, 500 arriving
    // and maxLine 8192, 192 are appended.
    if (phase_ == Phase::readingRequest && received_.size() < maxLine) {
        const std::size_t room = maxLine - received_.size();
        received_.append(chunk.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

std::optional<std::string> LoopbackConnection::requestLine(std::size_t maxLine) const {
    const std::size_t end = received_.find("\r\n");
    if (end == std::string::npos || end + 2 > maxLine) return std::nullopt;
    return received_.substr(0, end + 2);
}

bool LoopbackConnection::isOverLong(std::size_t maxLine) const noexcept {
    return received_.size() >= maxLine && !requestLine(maxLine);
}

void LoopbackConnection::answer(std::string bytes, Clock::time_point deadline) {
    if (phase_ == Phase::closed) return;
    // From here receive appends nothing and only notices the browser's end of stream.
    outbox_ = std::move(bytes);
    sent_ = 0;
    deadline_ = deadline;
    phase_ = Phase::answering;
    received_.clear();
}

void LoopbackConnection::send() {
    if (phase_ != Phase::answering) return;
    while (sent_ < outbox_.size()) {
        const ssize_t wrote = ::send(fd_.get(), outbox_.data() + sent_, outbox_.size() - sent_, MSG_NOSIGNAL);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) close();
            return;
        }
        sent_ += static_cast<std::size_t>(wrote);
    }
    ::shutdown(fd_.get(), SHUT_WR);
    phase_ = Phase::draining;
    outbox_.clear();
}

void LoopbackConnection::close() noexcept {
    fd_.reset();
    phase_ = Phase::closed;
    received_.clear();
    outbox_.clear();
}

}  // namespace orvel::app
