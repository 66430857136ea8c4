#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_certificate.h"

namespace orvel::test {

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const TestCertificate& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificate.get(), certificate.key.get())), tls_(true) {
    if (!server_->is_valid()) throw std::runtime_error("TLS server could not be set up");
}

LoopbackServer::~LoopbackServer() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

void LoopbackServer::start() {
    // Each kept-alive connection holds a worker; tests open many at once.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Answers go out at once instead of waiting for the client's delayed ACK.
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server could not bind");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        finished_ = true;
    });
    // Until the accept loop runs, connections pile up in a short backlog and
    // the overflow waits for SYN retransmission; stop() also needs it running.
    while (!server_->is_running() && !finished_) std::this_thread::yield();
}

std::string LoopbackServer::url(std::string_view path, std::string_view host) const {
    std::string text = tls_ ? "https://" : "http://";
    text += host;
    text += ':' + std::to_string(port_);
    text += path;
    return text;
}

int unusedLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(socket);
    if (!bound) throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

}  // namespace orvel::test
