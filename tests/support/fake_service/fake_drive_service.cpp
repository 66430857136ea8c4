#include "tests/support/fake_service/fake_drive_service.h"

#include "tests/support/fake_service/connection_drop.h"
#include "tests/support/fake_service/drive_routes.h"
#include "tests/support/fake_service/http_answers.h"
#include "tests/support/fake_service/oauth_routes.h"
#include "tests/support/fake_service/route_table.h"
#include "tests/support/fake_service/url_text.h"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

namespace orvel::fake {

namespace {

constexpr const char* loopbackHost = "127.0.0.1";
constexpr const char* anyPath = R"([\s\S]*)";

RecordedRequest recorded(const httplib::Request& request) {
    RecordedRequest entry{request.method, request.target, std::string(rawPath(request.target)), {}, request.body};
    for (const auto& [name, value] : request.headers) {
        // The server library adds these itself; they did not come from the client.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        entry.headers.emplace(name, value);
    }
    return entry;
}

}  // namespace

FakeDriveService::FakeDriveService() : FakeDriveService(Options{}) {}

FakeDriveService::FakeDriveService(Options options)
    : routes_(std::make_unique<RouteTable>()), server_(std::make_unique<httplib::Server>()) {
    // The server library writes without MSG_NOSIGNAL: a client hanging up
    // mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);

    // One request per connection: no idle keep-alive connection can hold up
    // the destructor, and every request is a fresh connection to drop.
    server_->set_keep_alive_max_count(1);
    const int port = options.port == 0                                   ? server_->bind_to_any_port(loopbackHost)
                     : server_->bind_to_port(loopbackHost, options.port) ? options.port
                                                                         : -1;
    if (port <= 0) throw std::runtime_error("the fake service cannot bind to 127.0.0.1");
    port_ = static_cast<std::uint16_t>(port);
    baseURL_ = std::string("http://") + loopbackHost + ":" + std::to_string(port_);

    addDriveRoutes(*routes_, drive_, auth_, baseURL_);
    addStorageRoutes(*routes_, drive_);
    addOAuthRoutes(*routes_, auth_, baseURL_);

    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    server_->Get(anyPath, handler);
    server_->Post(anyPath, handler);
    server_->Put(anyPath, handler);
    server_->Patch(anyPath, handler);
    server_->Delete(anyPath, handler);
    server_->Options(anyPath, handler);

    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listeningEnded_ = true;
    });
    // stop() is a no-op until the accept loop runs; wait for it so that the
    // destructor can always stop the server.
    while (!server_->is_running() && !listeningEnded_) std::this_thread::yield();
    if (listeningEnded_) {
        thread_.join();
        throw std::runtime_error("the fake service could not start listening");
    }
}

FakeDriveService::~FakeDriveService() {
    failures_.stop();
    server_->stop();
    thread_.join();
}

void FakeDriveService::handle(const httplib::Request& request, httplib::Response& response) {
    // The server library would compress every answer at its slowest brotli
    // setting for a client that accepts it, and that alone would set the pace
    // of every benchmark; a real service's compression is its own business.
    // The request is the server's own object, handed on as const.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
    RecordedRequest entry = recorded(request);
    const std::string path = entry.path;
    requests_.record(std::move(entry));

    const std::optional<Misbehaviour> misbehaviour = failures_.take(path);
    if (misbehaviour) {
        switch (misbehaviour->kind) {
            case Misbehaviour::Kind::fail:
                response.status = misbehaviour->status;
                if (!misbehaviour->body.empty()) response.set_content(misbehaviour->body, "application/json");
                return;
            case Misbehaviour::Kind::notJSON:
                response.status = misbehaviour->status;
                response.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
                return;
            case Misbehaviour::Kind::dropConnection:
                if (!dropConnection(request.local_port, request.remote_port)) {
                    answerError(response, 500, "internal", "the connection could not be dropped");
                }
                return;
            case Misbehaviour::Kind::delay: failures_.wait(misbehaviour->delay); break;
            case Misbehaviour::Kind::hold: misbehaviour->held->hold(); break;
            case Misbehaviour::Kind::holdAnswer: break;
        }
    }
    try {
        routes_->dispatch(request, response);
    } catch (const std::exception& error) {
        answerError(response, 500, "internal", error.what());
    }
    if (misbehaviour && misbehaviour->kind == Misbehaviour::Kind::holdAnswer) misbehaviour->held->hold();
}

}  // namespace orvel::fake
