#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/files/unique_fd.h"

namespace orvel::test {

// Whether something listens on 127.0.0.1 at `port`.
inline bool acceptsConnections(std::uint16_t port) {
    const UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A browser's side of one loopback connection, blocking. Reads give up after
// 20 seconds so that a listener that never answers fails the test instead of
// hanging it.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect to the listener");
        }
        const int one = 1;
        ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval limit{20, 0};
        ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }

    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t wrote = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (wrote <= 0) return;  // the listener has closed; what it answered is still read
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
    }

    // Sends nothing more; the listener may still answer.
    void finishSending() { ::shutdown(socket_.get(), SHUT_WR); }

    // Everything until the listener closes; empty when it closed without an answer.
    std::string readToEnd() {
        std::string received;
        char chunk[4096];
        while (true) {
            const ssize_t got = ::recv(socket_.get(), chunk, sizeof chunk, 0);
            if (got > 0) {
                received.append(chunk, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                if (got < 0 && errno == EAGAIN) throw std::runtime_error("the listener neither answered nor closed");
                return received;  // end of stream, or reset after an unread request
            }
        }
    }

private:
    UniqueFd socket_;
};

// The status of an HTTP answer, 0 for none.
inline int statusOf(const std::string& answer) {
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

inline std::string bodyOf(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace orvel::test
