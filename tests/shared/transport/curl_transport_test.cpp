#include "shared/transport/curl_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "platform/bundle.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"
#include "tests/support/thrown.h"

namespace orvel {
namespace {

using test::LoopbackServer;

const std::string notHTTP = "not an HTTP response";

// Expects `call` to fail with DriveError::transport and returns the error.
template <typename Call>
DriveError transportFailure(Call call) {
    try {
        call();
    } catch (const DriveError& error) {
        EXPECT_EQ(error.kind(), DriveError::Kind::transport);
        return error;
    }
    ADD_FAILURE() << "no DriveError thrown";
    return DriveError::transport("");
}

HTTPRequest get(std::string url, HTTPHeaders headers = {}) {
    return HTTPRequest{"GET", std::move(url), std::move(headers), {}};
}

std::string headerOr(const httplib::Request& request, const char* name, const char* absent) {
    return request.has_header(name) ? request.get_header_value(name) : absent;
}

// Routes every test uses; `hits` counts the requests that reached the server.
void addRoutes(httplib::Server& server, std::atomic<int>& hits) {
    server.set_pre_routing_handler([&hits](const httplib::Request&, httplib::Response&) {
        ++hits;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/agent", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("WWW-Authenticate", "Bearer realm=\"orvel\"");
        response.set_header("X-Mixed-Case", "yes");
        response.set_content(headerOr(request, "User-Agent", "none"), "application/json");
    });
    auto echo = [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.method + "|" + headerOr(request, "Content-Type", "none") + "|" + request.body,
                             "text/plain");
    };
    server.Get("/echo", echo);
    server.Post("/echo", echo);
    server.Put("/echo", echo);
    server.Patch("/echo", echo);
    server.Delete("/echo", echo);
    server.Get("/auth", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(headerOr(request, "Authorization", "none"), "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content(R"({"error":"not_found"})", "application/json");
    });
    server.Get("/redirect", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("X-Hop", "1");
        response.set_redirect(request.get_param_value("to"));
    });
}

class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        addRoutes(server.routes(), hits);
        server.start();
        addRoutes(other.routes(), otherHits);
        other.start();
    }

    std::atomic<int> hits{0};
    std::atomic<int> otherHits{0};
    LoopbackServer server;
    LoopbackServer other;
    // Declared last: its kept-alive connections close before the servers stop.
    CurlTransport transport{userAgent("1.2.3")};
};

TEST_F(CurlTransportTest, SendsUserAgentAndReturnsHeadersUnderLowerCaseNames) {
    const HTTPResponse response = transport.send(get(server.url("/agent")));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "OrvelDrive-macOS/1.2.3");
    EXPECT_EQ(response.headers.at("content-type"), "application/json");
    EXPECT_EQ(response.headers.at("www-authenticate"), "Bearer realm=\"orvel\"");
    EXPECT_EQ(response.headers.at("x-mixed-case"), "yes");
    for (const auto& [name, value] : response.headers) {
        EXPECT_THAT(name, ::testing::Not(::testing::ContainsRegex("[A-Z]")));
    }
}

TEST_F(CurlTransportTest, DefaultUserAgentCarriesTheBundleVersion) {
    CurlTransport bundled;

    EXPECT_EQ(bundled.send(get(server.url("/agent"))).body, "OrvelDrive-macOS/" + Bundle::main().appVersion());
}

TEST_F(CurlTransportTest, FailureStatusIsAResponseWithItsBody) {
    const HTTPResponse response = transport.send(get(server.url("/missing")));

    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, R"({"error":"not_found"})");
}

TEST_F(CurlTransportTest, RedirectIsFollowedAndOnlyTheFinalHeadersAreKept) {
    const HTTPResponse response = transport.send(get(server.url("/redirect?to=/agent")));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "OrvelDrive-macOS/1.2.3");
    EXPECT_FALSE(response.headers.contains("x-hop"));
    EXPECT_FALSE(response.headers.contains("location"));
}

TEST_F(CurlTransportTest, SendsMethodBodyAndOnlyTheCallersHeaders) {
    struct Case {
        std::string method;
        std::optional<std::string> body;
        HTTPHeaders headers;
        std::string echoed;
    };
    const std::vector<Case> cases = {
        {"POST", R"({"name":"a"})", {{"Content-Type", "application/json"}}, R"(POST|application/json|{"name":"a"})"},
        {"POST", "grant_type=x", {}, "POST|none|grant_type=x"},
        // One field per name whatever its spelling; the later value wins.
        {"POST", "x", {{"Content-Type", "a/b"}, {"content-type", "application/json"}}, "POST|application/json|x"},
        {"POST", std::nullopt, {}, "POST|none|"},
        {"PUT", std::string(2 * 1024 * 1024, 'b'), {}, "PUT|none|" + std::string(2 * 1024 * 1024, 'b')},
        {"PATCH", "", {}, "PATCH|none|"},
        {"DELETE", std::nullopt, {}, "DELETE|none|"},
        {"GET", std::nullopt, {}, "GET|none|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const HTTPResponse response = transport.send(HTTPRequest{c.method, server.url("/echo"), c.headers, c.body});
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.body == c.echoed) << response.body.substr(0, 80);
    }
}

TEST_F(CurlTransportTest, UnreachablePortFailsAsTransportError) {
    const int port = test::unusedLoopbackPort();
    const DriveError error =
        transportFailure([&] { transport.send(get("http://127.0.0.1:" + std::to_string(port) + "/x?sig=secret")); });

    EXPECT_EQ(error.description(), "Couldn't connect to server");
}

// Sending such a request again would fail the same way: it is a lasting
// failure, not a transport failure that is tried again later.
TEST_F(CurlTransportTest, HeaderFieldsThatWouldChangeTheRequestAreRefusedBeforeSendingForGood) {
    struct Case {
        std::string method;
        std::string name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"GET", "X-Test", "a\r\nX-Injected: 1"},
        {"GET", "X-Test", "a\nX-Injected: 1"},
        {"GET", "X-Test", "a\rb"},
        {"GET", "X-Test", std::string("a\0b", 3)},
        {"GET", "X-Te\r\nst", "v"},
        {"GET", "X Test", "v"},
        {"GET", "X-Test:", "v"},
        {"GET", "", "v"},
        {"GET /x HTTP/1.1\r\nX:", "X-Test", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name) + " " + ::testing::PrintToString(c.value));
        const std::optional<DriveError> error = thrown<DriveError>([&] {
            transport.send(HTTPRequest{c.method, server.url("/echo"), {{c.name, c.value}}, {}});
        });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), DriveError::Kind::server);
        EXPECT_EQ(error->status(), 0);
        EXPECT_FALSE(error->isTransient());
        EXPECT_THAT(error->what(), ::testing::Not(::testing::HasSubstr("Injected")));
    }
    EXPECT_EQ(hits, 0);
}

// Watches a file for being opened, so a test can tell it was never read.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    bool opened() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_;
};

TEST_F(CurlTransportTest, OtherProtocolsAreRefusedDirectlyAndOnRedirect) {
    const test::TempFolder folder;
    const std::filesystem::path file = folder / "local.txt";
    std::ofstream(file) << "local secret";
    const std::string fileURL = "file://" + file.string();
    OpenWatch watch(file);

    const std::vector<std::string> urls = {
        fileURL,
        "FILE://" + file.string(),
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
        server.url("/redirect?to=" + fileURL),
        server.url("/redirect?to=ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"),
        server.url("/redirect?to=dict://127.0.0.1:" + std::to_string(server.port()) + "/x"),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(transportFailure([&] { transport.send(get(url)); }).description(), notHTTP);
    }
    EXPECT_FALSE(watch.opened());
}

TEST_F(CurlTransportTest, AuthorizationStaysWithTheOriginalHostOnRedirect) {
    struct Case {
        std::string target;
        std::string authorization;
    };
    const std::vector<Case> cases = {
        {server.url("/auth"), "Bearer access"},
        {other.url("/auth", "localhost"), "none"},
        {other.url("/auth"), "none"},  // same address, other port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HTTPResponse response =
            transport.send(get(server.url("/redirect?to=" + c.target), {{"Authorization", "Bearer access"}}));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, c.authorization);
    }
}

// libcurl would send credentials in a URL as an Authorization header, to
// whichever host a redirect names: no URL, first or redirected, may carry any.
TEST_F(CurlTransportTest, URLsWithCredentialsAreRefusedDirectlyAndOnRedirect) {
    const std::string port = std::to_string(other.port());
    const std::vector<std::string> targets = {
        "http://user:secret@127.0.0.1:" + port + "/auth",
        "http://:secret@127.0.0.1:" + port + "/auth",
        "http://secret@127.0.0.1:" + port + "/auth",
    };
    for (const std::string& target : targets) {
        for (const std::string& url : {target, server.url("/redirect?to=" + target)}) {
            SCOPED_TRACE(url);
            const DriveError error = transportFailure([&] { transport.send(get(url)); });
            EXPECT_THAT(error.description(), ::testing::Not(::testing::HasSubstr("secret")));
        }
    }
    EXPECT_EQ(otherHits, 0);
}

TEST_F(CurlTransportTest, ConcurrentSendsEachGetTheirOwnAnswer) {
    // Not more threads than the test server's listen backlog (5) holds at once.
    constexpr int threads = 5;
    constexpr int requestsPerThread = 24;
    std::atomic<int> wrong{0};
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < requestsPerThread; ++i) {
                const std::string body = std::to_string(t) + "-" + std::to_string(i);
                const HTTPResponse response = transport.send(HTTPRequest{"POST", server.url("/echo"), {}, body});
                if (response.body != "POST|none|" + body) ++wrong;
            }
        });
    }
    workers.clear();

    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(hits, threads * requestsPerThread);
}

TEST(CurlTransportLimits, BodyAboveTheCapFailsAsTransportError) {
    std::atomic<int> hits{0};
    LoopbackServer server;
    addRoutes(server.routes(), hits);
    auto sized = [](bool chunked) {
        return [chunked](const httplib::Request& request, httplib::Response& response) {
            const auto size = std::stoul(request.get_param_value("size"));
            if (!chunked) {
                response.set_content(std::string(size, 'x'), "application/octet-stream");
                return;
            }
            response.set_chunked_content_provider("application/octet-stream",
                                                  [size](std::size_t, httplib::DataSink& sink) {
                                                      const std::string piece(size / 2, 'x');
                                                      sink.write(piece.data(), piece.size());
                                                      sink.write(piece.data(), size - piece.size());
                                                      sink.done();
                                                      return true;
                                                  });
        };
    };
    server.routes().Get("/sized", sized(false));
    server.routes().Get("/chunked", sized(true));
    server.start();
    curl::SessionSettings settings = CurlTransport::standardSettings(userAgent("1"));
    settings.maxResponseBytes = 1000;
    CurlTransport transport(settings);

    for (const char* route : {"/sized", "/chunked"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(transport.send(get(server.url(std::string(route) + "?size=1000"))).body.size(), 1000u);
        EXPECT_EQ(
            transportFailure([&] { transport.send(get(server.url(std::string(route) + "?size=1001"))); }).description(),
            "response body too large");
    }
}

TEST(CurlTransportLimits, StandardSettings) {
    const curl::SessionSettings settings = CurlTransport::standardSettings(userAgent("2.0"));

    EXPECT_EQ(settings.userAgent, "OrvelDrive-macOS/2.0");
    EXPECT_EQ(settings.idleTimeout, std::chrono::seconds(30));
    EXPECT_EQ(settings.totalTimeout, std::chrono::seconds(120));
    EXPECT_EQ(settings.maxResponseBytes, 256u * 1024 * 1024);
    EXPECT_FALSE(settings.trustedCertificatesPEM.has_value());
}

// A server handler that holds its answer until the test lets it go.
class Gate {
public:
    ~Gate() { open(); }
    void arrive() {
        if (!arrived_.exchange(true)) arrival_.set_value();
    }
    void waitForArrival() { arrival_.get_future().wait(); }
    void waitUntilOpen() { opened_.wait(); }
    void open() {
        if (!isOpen_.exchange(true)) release_.set_value();
    }

private:
    std::atomic<bool> arrived_{false};
    std::promise<void> arrival_;
    std::atomic<bool> isOpen_{false};
    std::promise<void> release_;
    std::shared_future<void> opened_ = release_.get_future().share();
};

class CurlTransportCancellation : public CurlTransportTest {
protected:
    void SetUp() override {
        server.routes().Get("/slow", [gate = gate](const httplib::Request&, httplib::Response& response) {
            gate->arrive();
            gate->waitUntilOpen();
            response.set_content("late", "text/plain");
        });
        CurlTransportTest::SetUp();
    }

    // Opened before the servers stop; the handler keeps its own reference, so
    // a handler still waking up never touches a destroyed gate.
    ~CurlTransportCancellation() override { gate->open(); }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(CurlTransportCancellation, CancelledTaskSendsNothing) {
    std::stop_source stop;
    stop.request_stop();
    CancellationScope scope(stop.get_token());

    EXPECT_THROW(transport.send(get(server.url("/echo"))), Cancelled);
    EXPECT_EQ(hits, 0);
}

TEST_F(CurlTransportCancellation, CancellingWhileWaitingThrowsCancelled) {
    std::stop_source stop;
    auto outcome = std::async(std::launch::async, [&] {
        CancellationScope scope(stop.get_token());
        transport.send(get(server.url("/slow")));
    });
    gate->waitForArrival();
    stop.request_stop();

    EXPECT_THROW(outcome.get(), Cancelled);
}

class CurlTransportTLS : public ::testing::Test {
protected:
    void SetUp() override {
        addRoutes(plain.routes(), hits);
        plain.start();
        addRoutes(secure.routes(), hits);
        secure.start();
        settings.trustedCertificatesPEM = certificate.certificatePEM;
    }

    std::atomic<int> hits{0};
    test::TestCertificate certificate = test::TestCertificate::makeForLoopback();
    LoopbackServer plain;
    LoopbackServer secure{certificate};
    curl::SessionSettings settings = CurlTransport::standardSettings(userAgent("1"));
};

TEST_F(CurlTransportTLS, TrustedServerAnswersAndRedirectsStayOnHTTPS) {
    CurlTransport transport(settings);

    EXPECT_EQ(transport.send(get(secure.url("/agent"))).body, "OrvelDrive-macOS/1");
    EXPECT_EQ(transport.send(get(secure.url("/redirect?to=" + secure.url("/auth", "localhost")))).status, 200);
    EXPECT_EQ(
        transportFailure([&] { transport.send(get(secure.url("/redirect?to=" + plain.url("/agent")))); }).description(),
        notHTTP);
}

TEST_F(CurlTransportTLS, UntrustedCertificateFails) {
    CurlTransport transport(userAgent("1"));

    const DriveError error = transportFailure([&] { transport.send(get(secure.url("/agent"))); });
    EXPECT_THAT(error.description(), ::testing::HasSubstr("certificate"));
}

}  // namespace
}  // namespace orvel
