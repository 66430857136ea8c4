#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Orvel_Drive/SignIn/page_maker.h"
#include "core/auth/authorization_request.h"

namespace orvel::app {

// The one-shot HTTP server of the sign-in's loopback redirect: listens on
// 127.0.0.1 at a port the system chooses, recognises the authorization
// server's callback, hands the code (or the refusal) to the waiting flow and
// keeps the browser's connection open until the flow answers it. All sockets
// are served by one poll thread; every member may be called from any thread.
// Stands in for the platform's network listener.
class LoopbackListener {
public:
    static constexpr std::chrono::seconds defaultCodeTimeout{600};
    // How long a connection may take to deliver its request line, and to
    // take its answer.
    static constexpr std::chrono::seconds defaultRequestDeadline{10};
    // Connections served at once; further ones are closed as they arrive.
    static constexpr std::size_t maxConnections = 16;
    // The longest request line read, its line end included.
    static constexpr std::size_t maxRequestLine = 8192;

    // A listening listener; throws SignInError::listener when it cannot bind.
    [[nodiscard]] static std::shared_ptr<LoopbackListener> start(
        PageMaker pages, std::chrono::milliseconds codeTimeout = defaultCodeTimeout,
        std::chrono::milliseconds requestDeadline = defaultRequestDeadline);
    virtual ~LoopbackListener() = default;

    [[nodiscard]] virtual std::uint16_t port() const = 0;
    // The attempt whose callback is awaited; requests before it are closed unanswered.
    virtual void setRequest(AuthorizationRequest request) = 0;
    // Blocks until the code arrives; throws SignInError (denied, cancelled,
    // timedOut). Once an outcome exists every later wait returns it again.
    // A second concurrent wait throws std::logic_error at once and leaves
    // the first alone.
    [[nodiscard]] virtual std::string waitForCode() = 0;
    // Whether a `waitForCode` is blocked right now.
    [[nodiscard]] virtual bool isWaiting() const = 0;
    // Answers the kept connection of the code with an HTML page and closes
    // it; returns at once. Nothing happens when no connection is kept.
    virtual void respond(std::string_view html, int status) = 0;
    // Blocks until the answer of `respond` has been handed to the system
    // whole (or its connection is gone), at most `limit`; false when the
    // limit passed first.
    virtual bool waitUntilAnswered(std::chrono::milliseconds limit) = 0;
    // Closes every connection and the listening socket; a pending wait ends
    // as cancelled. The port accepts nothing more once it returns.
    virtual void stop() = 0;
    // Ends the wait as cancelled (unless an outcome came first).
    virtual void cancel() = 0;
};

}  // namespace orvel::app
