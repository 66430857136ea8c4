#pragma once

#include "tests/support/fake_service/authorization_server.h"
#include "tests/support/fake_service/failure_switches.h"
#include "tests/support/fake_service/fake_drive.h"
#include "tests/support/fake_service/request_log.h"
#include "tests/support/fake_service/service_clock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace orvel::fake {

class RouteTable;

// A stand-in for the Orvel service over real HTTP on 127.0.0.1: the drive
// API, signed upload and download URLs and the OAuth authorization server,
// with switches for failures. It serves on its own threads from construction
// until destruction, which stops and joins them.
class FakeDriveService {
public:
    struct Options {
        std::uint16_t port = 0;  // 0: any free port
    };

    FakeDriveService();
    explicit FakeDriveService(Options options);
    ~FakeDriveService();
    FakeDriveService(const FakeDriveService&) = delete;
    FakeDriveService& operator=(const FakeDriveService&) = delete;

    // "http://127.0.0.1:PORT": the client's base URL and the OAuth issuer.
    const std::string& baseURL() const { return baseURL_; }
    std::uint16_t port() const { return port_; }

    FakeDrive& drive() { return drive_; }
    AuthorizationServer& auth() { return auth_; }
    FailureSwitches& failures() { return failures_; }
    ServiceClock& clock() { return clock_; }
    RequestLog& requests() { return requests_; }

    // Requests received whose raw path is exactly `path`, e.g. "/oauth/token".
    std::size_t requestCount(std::string_view path) const { return requests_.count(path); }

private:
    void handle(const httplib::Request& request, httplib::Response& response);

    ServiceClock clock_;
    FakeDrive drive_{clock_};
    AuthorizationServer auth_{clock_};
    FailureSwitches failures_;
    RequestLog requests_;
    std::unique_ptr<RouteTable> routes_;
    std::unique_ptr<httplib::Server> server_;
    std::uint16_t port_ = 0;
    std::string baseURL_;
    std::atomic<bool> listeningEnded_{false};
    std::thread thread_;
};

}  // namespace orvel::fake
