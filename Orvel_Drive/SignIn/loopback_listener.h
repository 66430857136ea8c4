#pragma once

#include <chrono>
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
class LoopbackListener {
public:
    static constexpr std::chrono::seconds defaultCodeTimeout{600};

    // A listening listener; throws SignInError::listener when it cannot bind.
    [[nodiscard]] static std::shared_ptr<LoopbackListener> start(
        PageMaker pages, std::chrono::milliseconds codeTimeout = defaultCodeTimeout);
    virtual ~LoopbackListener() = default;

    [[nodiscard]] virtual std::uint16_t port() const = 0;
    // The attempt whose callback is awaited; requests before it are closed unanswered.
    virtual void setRequest(AuthorizationRequest request) = 0;
    // Blocks until the code arrives; throws SignInError (denied, cancelled,
    // timedOut). A second concurrent wait fails at once and leaves the first alone.
    [[nodiscard]] virtual std::string waitForCode() = 0;
    // Answers the kept connection of the code with an HTML page and closes it.
    virtual void respond(std::string_view html, int status) = 0;
    // Closes every connection and the listening socket; a pending wait ends as cancelled.
    virtual void stop() = 0;
    // Ends the wait as cancelled (unless an outcome came first).
    virtual void cancel() = 0;
};

}  // namespace orvel::app
