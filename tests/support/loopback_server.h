#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace orvel::test {

struct TestCertificate;

// A cpp-httplib server on 127.0.0.1 at a free port, serving on its own thread
// until destroyed. Register routes, then start().
class LoopbackServer {
public:
    LoopbackServer();
    // Serves HTTPS with `certificate`.
    explicit LoopbackServer(const TestCertificate& certificate);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& routes() { return *server_; }
    void start();

    int port() const { return port_; }
    // scheme://host:port + path; `host` may name the loopback differently ("localhost").
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on.
int unusedLoopbackPort();

}  // namespace orvel::test
