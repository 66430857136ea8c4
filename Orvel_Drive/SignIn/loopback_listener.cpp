/*
 * Runs the sign-in's loopback HTTP server on one background thread that owns every socket, while
 * the flow's thread sets the request, waits for the code and answers. Both sides share state under
 * one mutex. The poll thread records the first outcome and wakes waiters through a condition
 * variable. Flow calls that change a connection write to an eventfd so that poll returns and
 * rebuilds its descriptor set. stop sets a flag, wakes the thread, joins it and only then closes
 * the listening socket.
 */
#include "Orvel_Drive/SignIn/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "Orvel_Drive/SignIn/loopback_connection.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "common/files/unique_fd.h"
#include "core/loopback/browser_page.h"
#include "core/loopback/loopback_http.h"

namespace orvel::app {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Reads errno, so it must run right after the failing system call.
[[noreturn]] void failToStart(std::string_view step) {
    throw SignInError::listener("The sign-in listener could not " + std::string(step) + ": " +
                                std::system_category().message(errno));
}

// A TCP socket listening on 127.0.0.1 at a port the system picks.
UniqueFd listenOnLoopback() {
    // Non-blocking so that acceptAll can accept until accept fails, and close-on-exec so that
    // child processes do not inherit it.
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) failToStart("open a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; boundPort reads it back after bind.
    address.sin_port = 0;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) failToStart("bind");
    if (::listen(socket.get(), SOMAXCONN) != 0) failToStart("listen");
    return socket;
}

std::uint16_t boundPort(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // A failed query reports port 0, which the flow turns into a listener error.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

class PosixLoopbackListener final : public LoopbackListener {
public:
    PosixLoopbackListener(PageMaker pages, std::chrono::milliseconds codeTimeout,
                          std::chrono::milliseconds requestDeadline)
        : pages_(std::move(pages)), codeTimeout_(codeTimeout), requestDeadline_(requestDeadline),
          listening_(listenOnLoopback()), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        // The thread starts last, so serve sees a fully built object; a throw here leaves no
        // thread, and the UniqueFd members close what was opened.
        if (!wake_) failToStart("make its wake-up descriptor");
        port_ = boundPort(listening_.get());
        thread_ = std::thread([this] { serve(); });
    }

    ~PosixLoopbackListener() override { stop(); }

    std::uint16_t port() const override { return port_; }

    void setRequest(AuthorizationRequest request) override {
        std::lock_guard lock(mutex_);
        request_ = std::move(request);
    }

    std::string waitForCode() override {
        std::unique_lock lock(mutex_);
        // Checked under the lock, so only one caller can block; a second throws without touching
        // the first's state.
        if (waiting_) throw std::logic_error("the sign-in listener already has a waiter for its code");
        if (!outcome_) {
            waiting_ = true;
            const auto deadline = SteadyClock::now() + codeTimeout_;
            // If the code timeout passes with no outcome, the time-out itself becomes the outcome,
            // so later waits throw it too.
            if (!changed_.wait_until(lock, deadline, [this] { return outcome_.has_value(); })) {
                finishLocked(SignInError::timedOut());
            }
            waiting_ = false;
        }
        // Each call copies from the stored outcome, so repeated waits give the same code or error.
        if (const auto* code = std::get_if<std::string>(&*outcome_)) return *code;
        throw std::get<SignInError>(*outcome_);
    }

    bool isWaiting() const override {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    void respond(std::string_view html, int status) override {
        {
            std::lock_guard lock(mutex_);
            // At most one connection is kept, because handle keeps a connection only while no
            // outcome exists and then records one.
            auto kept = std::find_if(connections_.begin(), connections_.end(), [](const LoopbackConnection& c) {
                return c.phase() == LoopbackConnection::Phase::kept;
            });
            if (kept == connections_.end()) return;
            kept->answer(LoopbackHTTP::response(html, status), SteadyClock::now() + requestDeadline_);
            answerInFlight_ = true;
        }
        // The poll thread may be blocked waiting only for input on the kept connection; the wake
        // makes it rebuild the set with POLLOUT.
        wake();
    }

    bool waitUntilAnswered(std::chrono::milliseconds limit) override {
        std::unique_lock lock(mutex_);
        // True at once when nothing is in flight, including when respond found no kept connection.
        return changed_.wait_for(lock, limit, [this] { return !answerInFlight_; });
    }

    void stop() override {
        {
            std::lock_guard lock(mutex_);
            // serve leaves at its next check of stopping_; a pending waitForCode ends as cancelled
            // unless an outcome came first.
            stopping_ = true;
            finishLocked(SignInError::cancelled());
        }
        wake();
        std::lock_guard joining(joinMutex_);
        if (thread_.joinable()) thread_.join();
        // Closed only after the join, since serve polls and accepts on this socket until it exits.
        listening_.reset();
    }

    void cancel() override {
        std::lock_guard lock(mutex_);
        finishLocked(SignInError::cancelled());
    }

private:
    using Outcome = std::variant<std::string, SignInError>;

    void wake() {
        // Adds one to the eventfd counter; a failed write is ignored, because poll only needs the
        // counter to be non-zero.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_.get(), &one, sizeof one);
    }

    // The first outcome stays; later ones (a second callback, the time-out,
    // a cancel) change nothing.
    void finishLocked(Outcome outcome) {
        if (outcome_) return;
        outcome_ = std::move(outcome);
        changed_.notify_all();
    }

    // The poll thread: one pass per wake-up, reads before writes so that an
    // answer never leaves before what had arrived earlier has been read.
    void serve() {
        std::vector<pollfd> polled;
        while (true) {
            // Kept connections have no deadline, so with no other connection the poll blocks until
            // a wake-up or a new connection.
            int timeout = -1;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                // Index 0 is the wake descriptor and index 1 the listening socket; connections
                // follow in list order, which the loop after poll relies on.
                polled.assign({{wake_.get(), POLLIN, 0}, {listening_.get(), POLLIN, 0}});
                std::optional<SteadyClock::time_point> nearest;
                for (const LoopbackConnection& connection : connections_) {
                    polled.push_back({connection.fd(), connection.pollEvents(), 0});
                    if (connection.phase() != LoopbackConnection::Phase::kept) {
                        nearest = std::min(nearest.value_or(connection.deadline()), connection.deadline());
                    }
                }
                if (nearest) {
                    // Rounded up so that poll does not return just before the deadline: 2.3 ms
                    // left waits 3 ms. The clamp turns a passed deadline into 0 and caps a wait at
                    // one minute.
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*nearest - SteadyClock::now());
                    timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
                }
            }
            // A poll error other than an interruption ends the thread, which then drops every
            // connection as on stop.
            if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;

            std::lock_guard lock(mutex_);
            if (stopping_) break;
            if (polled[0].revents != 0) {
                std::uint64_t count = 0;
                // Reading resets the eventfd counter, so the next poll blocks again.
                [[maybe_unused]] const ssize_t ignored = ::read(wake_.get(), &count, sizeof count);
            }
            // Connections polled this pass are the first ones of the list:
            // new ones are only appended below.
            const std::size_t polledConnections = polled.size() - 2;
            for (std::size_t i = 0; i < polledConnections; ++i) {
                // Hang-ups and errors go to readFrom too, so that recv reports the end of stream
                // or the error and closes the connection.
                if (polled[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(connections_[i]);
            }
            if (polled[1].revents & POLLIN) acceptAll();
            // send does nothing outside answering; a full socket leaves the rest of the answer for
            // a later pass.
            for (LoopbackConnection& connection : connections_) connection.send();
            closeExpired();
            removeClosed();
        }
        std::lock_guard lock(mutex_);
        connections_.clear();
        answerInFlight_ = false;
        changed_.notify_all();
    }

    void acceptAll() {
        while (true) {
            // The loop ends when accept fails, which on this non-blocking socket includes an empty
            // backlog.
            UniqueFd accepted(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!accepted) return;
            // Beyond the limit a connection is closed at once: a flood of
            // idle connections must not grow without bound.
            if (connections_.size() >= maxConnections) continue;
            // Read at once, since the request may already have arrived.
            connections_.emplace_back(std::move(accepted), SteadyClock::now() + requestDeadline_);
            readFrom(connections_.back());
        }
    }

    void readFrom(LoopbackConnection& connection) {
        connection.receive(maxRequestLine);
        // Connections past readingRequest only need receive's end-of-stream handling, not request
        // parsing.
        if (connection.phase() != LoopbackConnection::Phase::readingRequest) return;
        if (const std::optional<std::string> line = connection.requestLine(maxRequestLine)) {
            handle(connection, *line);
        } else if (connection.isOverLong(maxRequestLine)) {
            connection.close();
        }
    }

    // One complete request line: the callback's code is kept for the flow's
    // answer, a refusal answered at once, anything else turned away.
    void handle(LoopbackConnection& connection, std::string_view line) {
        const std::optional<std::string> target = LoopbackHTTP::requestTarget(line);
        // An unparsable line, or any request before setRequest, is closed unanswered.
        if (!target || !request_) {
            connection.close();
            return;
        }
        const auto answerDeadline = SteadyClock::now() + requestDeadline_;
        const AuthorizationRequest::CallbackResult callback = request_->parseCallback(*target);
        if (const auto* code = std::get_if<AuthorizationRequest::Code>(&callback)) {
            // A code arriving after the outcome is closed, so the first code's connection stays
            // the only kept one.
            if (outcome_) {
                connection.close();
                return;
            }
            connection.keep();
            finishLocked(code->value);
        } else if (const auto* denied = std::get_if<AuthorizationRequest::Denied>(&callback)) {
            const bool refusedByUser = denied->error == "access_denied";
            // For access_denied the page shows that code, otherwise the server's description or
            // else its error code. The error carries the description only in the second case, so a
            // user's own refusal uses the localised denied text.
            const std::string reason = refusedByUser ? denied->error : denied->description.value_or(denied->error);
            connection.answer(LoopbackHTTP::response(BrowserPage::failure(pages_.text, reason, pages_.logo), 400),
                              answerDeadline);
            finishLocked(SignInError::denied(refusedByUser ? std::nullopt : denied->description));
        } else {
            // Any other target gets an empty 400 answer.
            connection.answer(LoopbackHTTP::response("", 400), answerDeadline);
        }
    }

    void closeExpired() {
        const auto now = SteadyClock::now();
        for (LoopbackConnection& connection : connections_) {
            if (connection.isExpired(now)) connection.close();
        }
    }

    void removeClosed() {
        std::erase_if(connections_, [](const LoopbackConnection& connection) {
            return connection.phase() == LoopbackConnection::Phase::closed;
        });
        // Only a code-carrying connection holds answerInFlight_; refusal answers never do.
        const bool inFlight = std::any_of(connections_.begin(), connections_.end(), [](const LoopbackConnection& c) {
            return c.phase() == LoopbackConnection::Phase::answering && c.carriesCode();
        });
        if (answerInFlight_ && !inFlight) {
            answerInFlight_ = false;
            changed_.notify_all();
        }
    }

    const PageMaker pages_;
    const std::chrono::milliseconds codeTimeout_;
    const std::chrono::milliseconds requestDeadline_;
    UniqueFd listening_;
    // Written by wake and read by serve to interrupt poll.
    const UniqueFd wake_;
    std::uint16_t port_ = 0;

    // Guards the fields below it up to `connections_`: the poll thread and
    // the flow's calls share them.
    mutable std::mutex mutex_;
    // Signals both a new outcome and the end of an answer in flight; each waiter checks its own
    // predicate.
    std::condition_variable changed_;
    std::optional<AuthorizationRequest> request_;
    std::optional<Outcome> outcome_;
    bool waiting_ = false;
    // True from respond until the code's connection has left answering or been removed.
    bool answerInFlight_ = false;
    bool stopping_ = false;
    std::vector<LoopbackConnection> connections_;

    // Two stops at once join the poll thread once.
    std::mutex joinMutex_;
    std::thread thread_;
};

}  // namespace

std::shared_ptr<LoopbackListener> LoopbackListener::start(PageMaker pages, std::chrono::milliseconds codeTimeout,
                                                          std::chrono::milliseconds requestDeadline) {
    // The returned listener is already bound and serving, because the constructor starts both.
    return std::make_shared<PosixLoopbackListener>(std::move(pages), codeTimeout, requestDeadline);
}

}  // namespace orvel::app
