#include "fileprovider/transfers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/concurrency/cancellation.h"
#include "core/errors/drive_error.h"
#include "platform/fileprovider/error.h"
#include "tests/support/fake_service/drive_routes.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"
#include "tests/support/thrown.h"

namespace orvel::fp {
inline void PrintTo(const Error& error, std::ostream* out) { *out << error.what(); }
}  // namespace orvel::fp

namespace orvel {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t callerUnits = 100;
const std::string uuidPattern = "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}";

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 509) & 0xff);
    return bytes;
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

URL parsed(const std::string& text) { return URL::parse(text).value(); }

std::shared_ptr<fp::Progress> callerProgress() { return fp::Progress::make(callerUnits); }

// Watches a file for being opened, so a test can tell it was never read.
class OpenWatch {
public:
    explicit OpenWatch(const fs::path& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_CREATE), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    bool touched() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_;
};

// Holds a server handler at a point until the test lets it go on.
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

// Transfers against the fake service's signed URLs.
class TransfersTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(into); }

    // A signed URL that serves `bytes`.
    URL downloadURL(std::string bytes) {
        const fake::FakeItem item = service.drive().addFile("personal", nextName(), std::move(bytes));
        return parsed(service.baseURL() + fake::signedDownloadPath + service.drive().downloadToken(item.id));
    }

    struct UploadTarget {
        std::string itemID;
        URL url;
    };
    // A signed URL that takes `size` bytes of `mime` for a new item.
    UploadTarget uploadTarget(std::int64_t size, const std::string& mime) {
        const fake::UploadStart start = service.drive().startUpload("personal", nextName(), std::nullopt, size, mime);
        return {start.item.id, parsed(service.baseURL() + fake::signedUploadPath + start.token)};
    }

    fs::path localFile(const std::string& bytes) {
        const fs::path path = local / nextName();
        fs::create_directories(local);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string nextName() { return "file" + std::to_string(++names) + ".bin"; }

    fake::FakeDriveService service;
    test::TempFolder folder;
    fs::path into = folder / "into";
    fs::path local = folder / "local";
    int names = 0;
    Transfers transfers{curl::Session(Transfers::sessionSettings("test")), parsed(service.baseURL())};
};

TEST_F(TransfersTest, UploadSendsTheFileWithItsContentTypeAndNoCredentials) {
    const std::string bytes = patterned(3 * 1024 * 1024 + 5);
    const UploadTarget target = uploadTarget(static_cast<std::int64_t>(bytes.size()), "text/csv");
    const auto progress = callerProgress();

    transfers.upload(localFile(bytes), target.url, "text/csv", progress);

    EXPECT_EQ(progress->completedUnitCount(), callerUnits);
    service.drive().completeUpload(target.itemID);
    EXPECT_TRUE(service.drive().contents(target.itemID) == bytes);
    const std::vector<fake::RecordedRequest> requests = service.requests().all();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/csv");
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(bytes.size()));
    EXPECT_EQ(requests[0].headers.count("Authorization"), 0u);
}

TEST_F(TransfersTest, UploadSucceedsOnEverySuccessStatusOnly) {
    struct Case {
        int status;
        std::string body;
        std::optional<DriveError> error;
    };
    const std::vector<Case> cases = {
        {204, "", std::nullopt},
        {200, R"({"stored":true})", std::nullopt},
        {403, R"({"error":"invalid_signature"})", DriveError::server(403, "upload")},
        {300, "", DriveError::server(300, "upload")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const UploadTarget target = uploadTarget(4, "application/octet-stream");
        service.failures().failNext(1, c.status, c.body, fake::signedUploadPath);
        const auto progress = callerProgress();

        const auto error = thrown<DriveError>(
            [&] { transfers.upload(localFile("data"), target.url, "application/octet-stream", progress); });

        EXPECT_EQ(error, c.error);
        // A refused upload never shows the caller's work as done.
        EXPECT_EQ(progress->isFinished(), !c.error.has_value());
    }
}

TEST_F(TransfersTest, UploadSendsOnlyARegularFileNamedDirectly) {
    const fs::path target = localFile("contents");
    fs::create_symlink(target, local / "link");
    fs::create_directory(local / "folder");
    ASSERT_EQ(::mkfifo((local / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int code;
    };
    const std::vector<Case> cases = {
        {"missing", fp::CocoaCode::fileReadNoSuchFile},
        {"link", fp::CocoaCode::fileReadUnknown},
        {"folder", fp::CocoaCode::fileReadUnknown},
        {"pipe", fp::CocoaCode::fileReadUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UploadTarget upload = uploadTarget(8, "application/octet-stream");

        const auto error = thrown<fp::Error>(
            [&] { transfers.upload(local / c.name, upload.url, "application/octet-stream", callerProgress()); });

        EXPECT_EQ(error, fp::Error::cocoa(c.code));
    }
    EXPECT_TRUE(service.requests().all().empty());
}

TEST_F(TransfersTest, DownloadsLandUnderFreshUUIDNamesDirectlyInTheFolder) {
    const std::string bytes = patterned(2 * 1024 * 1024 + 3);
    const URL url = downloadURL(bytes);
    const auto firstProgress = callerProgress();

    const fs::path first = transfers.download(url, into, firstProgress);
    const fs::path second = transfers.download(url, into, callerProgress());

    EXPECT_NE(first, second);
    EXPECT_THAT(entriesOf(into), ::testing::UnorderedElementsAre(first, second));
    for (const fs::path& file : {first, second}) {
        EXPECT_EQ(file.parent_path(), into);
        EXPECT_THAT(file.filename().string(), ::testing::MatchesRegex(uuidPattern));
        EXPECT_TRUE(contentsOf(file) == bytes);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(firstProgress->completedUnitCount(), callerUnits);
}

TEST_F(TransfersTest, EmptyDownloadCompletesTheCallersProgress) {
    const auto progress = callerProgress();

    const fs::path file = transfers.download(downloadURL(""), into, progress);

    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_TRUE(progress->isFinished());
}

TEST_F(TransfersTest, DownloadFailureStatusLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<URL()> url;
        int status;
    };
    const std::vector<Case> cases = {
        {"missing item",
         [&] {
             const URL url = downloadURL("gone");
             service.failures().failNext(1, 404, R"({"error":"not_found"})", fake::signedDownloadPath);
             return url;
         },
         404},
        {"unknown signature", [&] { return parsed(service.baseURL() + fake::signedDownloadPath + "forged"); }, 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const URL url = c.url();
        const auto progress = callerProgress();

        EXPECT_EQ(thrown<DriveError>([&] { static_cast<void>(transfers.download(url, into, progress)); }),
                  DriveError::server(c.status, "download"));
        EXPECT_THAT(entriesOf(into), ::testing::IsEmpty());
        EXPECT_FALSE(progress->isFinished());
    }
}

TEST_F(TransfersTest, DownloadIntoAMissingFolderFailsAsALocalFileError) {
    EXPECT_EQ(thrown<fp::Error>([&] {
                  static_cast<void>(transfers.download(downloadURL("x"), folder / "nowhere", callerProgress()));
              }),
              fp::Error::cocoa(fp::CocoaCode::fileReadNoSuchFile));
    EXPECT_TRUE(service.requests().all().empty());
}

TEST_F(TransfersTest, CancelledBeforeStartSendsNothingAndLeavesNoFile) {
    struct Case {
        const char* name;
        bool cancelProgress;
        bool stopTask;
    };
    const std::vector<Case> cases = {{"progress", true, false}, {"task", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto progress = callerProgress();
        if (c.cancelProgress) progress->cancel();
        std::stop_source task;
        if (c.stopTask) task.request_stop();
        const CancellationScope scope(task.get_token());
        const URL download = downloadURL("contents");
        const UploadTarget upload = uploadTarget(8, "text/plain");

        EXPECT_EQ(thrown<fp::Error>([&] { static_cast<void>(transfers.download(download, into, progress)); }),
                  fp::Error::cocoa(fp::CocoaCode::userCancelled));
        EXPECT_EQ(
            thrown<fp::Error>([&] { transfers.upload(localFile("contents"), upload.url, "text/plain", progress); }),
            fp::Error::cocoa(fp::CocoaCode::userCancelled));
        EXPECT_THAT(entriesOf(into), ::testing::IsEmpty());
    }
    EXPECT_TRUE(service.requests().all().empty());
}

TEST_F(TransfersTest, SignedURLsOtherThanHTTPAreRefusedBeforeAnyIO) {
    const fs::path secret = localFile("local secret");
    const fs::path source = localFile("to send");
    const fake::UploadStart start = service.drive().startUpload("personal", "x.bin", std::nullopt, 7, "a/b");
    const std::string port = std::to_string(service.port());
    const std::vector<std::string> urls = {
        "file://localhost" + secret.string() + "?sig=TOKEN",
        "ftp://127.0.0.1:" + port + "/storage/download/TOKEN",
        "gopher://127.0.0.1:" + port + "/TOKEN",
        // Credentials in a URL would travel as an Authorization header.
        "http://user:TOKEN@127.0.0.1:" + port + fake::signedUploadPath + start.token,
    };
    const OpenWatch secretWatch(secret);
    const OpenWatch sourceWatch(source);
    const OpenWatch intoWatch(into);
    for (const std::string& text : urls) {
        SCOPED_TRACE(text);
        const URL url = parsed(text);

        const auto downloadError =
            thrown<DriveError>([&] { static_cast<void>(transfers.download(url, into, callerProgress())); });
        const auto uploadError = thrown<DriveError>([&] { transfers.upload(source, url, "a/b", callerProgress()); });

        for (const auto& error : {downloadError, uploadError}) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), DriveError::Kind::transport);
            EXPECT_THAT(error->description(), ::testing::Not(::testing::HasSubstr("TOKEN")));
            EXPECT_THAT(error->what(), ::testing::Not(::testing::HasSubstr("TOKEN")));
        }
    }
    EXPECT_FALSE(secretWatch.touched());
    EXPECT_FALSE(sourceWatch.touched());
    EXPECT_FALSE(intoWatch.touched());
    EXPECT_TRUE(service.requests().all().empty());
}

// Sent again, it would fail the same way: not a transport failure tried later.
TEST_F(TransfersTest, AContentTypeThatCannotBeSentFailsForGoodBeforeAnyRequest) {
    const UploadTarget target = uploadTarget(4, "text/plain");

    const auto error = thrown<DriveError>(
        [&] { transfers.upload(localFile("data"), target.url, "text/plain\r\nX-Injected: 1", callerProgress()); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DriveError::Kind::server);
    EXPECT_EQ(error->status(), 0);
    EXPECT_FALSE(error->isTransient());
    EXPECT_TRUE(service.requests().all().empty());
}

TEST_F(TransfersTest, NetworkFailureIsATransportErrorThatNamesNoURL) {
    const std::string unreachable =
        "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/storage/download/TOKEN";

    const auto error =
        thrown<DriveError>([&] { static_cast<void>(transfers.download(parsed(unreachable), into, callerProgress())); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DriveError::Kind::transport);
    EXPECT_THAT(error->description(), ::testing::Not(::testing::HasSubstr("TOKEN")));
    EXPECT_THAT(entriesOf(into), ::testing::IsEmpty());
}

// Signed URLs that lead to a server the transfers must never reach.
class TransfersRefused : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(source) << "to send";
        forbidden.routes().set_pre_routing_handler([this](const httplib::Request&, httplib::Response& response) {
            ++forbiddenHits;
            response.set_content("reached", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
        forbidden.start();
    }

    // Both transfers to `url` fail as transport errors that name no
    // signature, and leave no file.
    void expectRefused(const Transfers& transfers, const URL& url) {
        const auto downloadError =
            thrown<DriveError>([&] { static_cast<void>(transfers.download(url, into.path(), callerProgress())); });
        const auto uploadError =
            thrown<DriveError>([&] { transfers.upload(source, url, "text/plain", callerProgress()); });

        for (const auto& error : {downloadError, uploadError}) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), DriveError::Kind::transport);
            EXPECT_THAT(error->what(), ::testing::Not(::testing::HasSubstr("TOKEN")));
        }
        EXPECT_THAT(entriesOf(into.path()), ::testing::IsEmpty());
    }

    test::TempFolder into;
    test::TempFolder local;
    fs::path source = local / "source";
    std::atomic<int> forbiddenHits{0};
    test::LoopbackServer forbidden;
};

// A service reached over https follows no http URL, given or redirected to.
TEST_F(TransfersRefused, HTTPAfterHTTPSDirectlyAndOnRedirect) {
    const test::TestCertificate certificate = test::TestCertificate::makeForLoopback();
    test::LoopbackServer secure(certificate);
    const auto redirect = [this](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(forbidden.url("/storage/TOKEN"), 307);
    };
    secure.routes().Get("/redirect", redirect);
    secure.routes().Put("/redirect", redirect);
    secure.routes().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secure", "application/octet-stream");
    });
    secure.start();
    curl::SessionSettings settings = Transfers::sessionSettings("test");
    settings.trustedCertificatesPEM = certificate.certificatePEM;
    const Transfers transfers(curl::Session(settings), parsed(secure.url("/")));

    // The secure server itself is reachable.
    const test::TempFolder reached;
    EXPECT_EQ(contentsOf(transfers.download(parsed(secure.url("/file")), reached.path(), callerProgress())), "secure");
    for (const std::string& url : {forbidden.url("/storage/TOKEN"), secure.url("/redirect")}) {
        SCOPED_TRACE(url);
        expectRefused(transfers, parsed(url));
    }
    EXPECT_EQ(forbiddenHits, 0);
}

// A signed URL may lead on to another, which must pass the same checks: a
// redirect to a URL with credentials would have them sent as an
// Authorization header.
TEST_F(TransfersRefused, ARedirectToAURLWithCredentials) {
    test::LoopbackServer signer;
    const std::string target = "http://user:TOKEN@127.0.0.1:" + std::to_string(forbidden.port()) + "/storage";
    const auto redirect = [&target](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(target, 307);
    };
    signer.routes().Get("/redirect", redirect);
    signer.routes().Put("/redirect", redirect);
    signer.start();
    const Transfers transfers(curl::Session(Transfers::sessionSettings("test")), parsed(signer.url("/")));

    expectRefused(transfers, parsed(signer.url("/redirect")));
    EXPECT_EQ(forbiddenHits, 0);
}

// Transfers against a loopback server that misbehaves on purpose.
class TransfersMidway : public ::testing::Test {
protected:
    static constexpr std::size_t firstPart = 64 * 1024;
    static constexpr std::size_t bodySize = 4 * 1024 * 1024;

    void SetUp() override {
        fs::create_directory(into);
        // Announces more than it sends, then hangs up.
        server.routes().Get("/short", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(100, "application/octet-stream",
                                          [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                              sink.write("0123456789", 10);
                                              return false;
                                          });
        });
        // Sends a first part, then waits for the gate before the rest.
        server.routes().Get("/held", [gate = gate](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(bodySize, "application/octet-stream",
                                          [gate](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              if (offset >= firstPart) {
                                                  gate->arrive();
                                                  gate->waitUntilOpen();
                                              }
                                              const std::string part(std::min<std::size_t>(length, firstPart), 'x');
                                              return sink.write(part.data(), part.size());
                                          });
        });
        // Takes a first part of the body, then waits for the gate before the rest.
        server.routes().Put("/held", [gate = gate](const httplib::Request&, httplib::Response& response,
                                                   const httplib::ContentReader& reader) {
            reader([&gate](const char*, std::size_t) {
                gate->arrive();
                gate->waitUntilOpen();
                return true;
            });
            response.status = 204;
        });
        server.start();
    }

    // Opened before the server stops; the handlers hold their own reference.
    ~TransfersMidway() override { gate->open(); }

    test::TempFolder folder;
    fs::path into = folder / "into";
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    test::LoopbackServer server;
    // The server's port is known only once it runs; the base URL's scheme is what counts.
    Transfers transfers{curl::Session(Transfers::sessionSettings("test")), parsed("http://127.0.0.1/")};
};

TEST_F(TransfersMidway, BodyShorterThanAnnouncedIsATransportErrorAndLeavesNoFile) {
    const auto progress = callerProgress();

    const auto error = thrown<DriveError>(
        [&] { static_cast<void>(transfers.download(parsed(server.url("/short")), into, progress)); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), DriveError::Kind::transport);
    EXPECT_THAT(entriesOf(into), ::testing::IsEmpty());
    EXPECT_FALSE(progress->isFinished());
}

struct MidwayCase {
    const char* name;
    bool upload;
    bool throughTask;
};

void PrintTo(const MidwayCase& c, std::ostream* out) { *out << c.name; }

class TransfersCancelledMidway : public TransfersMidway, public ::testing::WithParamInterface<MidwayCase> {};

TEST_P(TransfersCancelledMidway, EndsAsUserCancelledAndLeavesNoFile) {
    const MidwayCase& c = GetParam();
    const fs::path source = folder / "source";
    std::ofstream(source, std::ios::binary) << std::string(32 * 1024 * 1024, 's');
    const URL url = parsed(server.url("/held"));
    const auto progress = callerProgress();
    std::stop_source task;
    auto outcome = std::async(std::launch::async, [&] {
        const CancellationScope scope(task.get_token());
        return thrown<fp::Error>([&] {
            if (c.upload) transfers.upload(source, url, "application/octet-stream", progress);
            else static_cast<void>(transfers.download(url, into, progress));
        });
    });

    // The server holds the transfer midway; it goes on only after the cancel.
    gate->waitForArrival();
    if (c.throughTask) task.request_stop();
    else progress->cancel();
    gate->open();

    EXPECT_EQ(outcome.get(), fp::Error::cocoa(fp::CocoaCode::userCancelled));
    EXPECT_THAT(entriesOf(into), ::testing::IsEmpty());
    EXPECT_FALSE(progress->isFinished());
}

INSTANTIATE_TEST_SUITE_P(Ways, TransfersCancelledMidway,
                         ::testing::Values(MidwayCase{"DownloadByProgress", false, false},
                                           MidwayCase{"DownloadByTask", false, true},
                                           MidwayCase{"UploadByProgress", true, false},
                                           MidwayCase{"UploadByTask", true, true}),
                         [](const ::testing::TestParamInfo<MidwayCase>& info) { return info.param.name; });

TEST(TransfersFiles, SizeOfAFile) {
    const test::TempFolder folder;
    std::ofstream(folder / "empty");
    std::ofstream(folder / "some") << std::string(1234, 'x');
    struct Case {
        const char* name;
        std::optional<std::int64_t> size;
        std::optional<fp::Error> error;
    };
    const std::vector<Case> cases = {
        {"empty", 0, std::nullopt},
        {"some", 1234, std::nullopt},
        {"missing", std::nullopt, fp::Error::cocoa(fp::CocoaCode::fileReadNoSuchFile)},
        {"some/below-a-file", std::nullopt, fp::Error::cocoa(fp::CocoaCode::fileReadUnknown)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::int64_t> size;
        const auto error = thrown<fp::Error>([&] { size = Transfers::fileSize(folder / c.name); });
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(error, c.error);
    }
}

TEST(TransfersFiles, MIMETypeFromTheTypeOfTheExtensionElseTheNamingFallback) {
    struct Case {
        const char* name;
        const char* mime;
    };
    const std::vector<Case> cases = {
        {"Report.pdf", "application/pdf"},
        {"SCAN.JPEG", "image/jpeg"},
        {"archive.tar.zip", "application/zip"},
        {"notes.md", "text/plain"},
        {"Budget 2024.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        // No extension, one the types do not know, one whose type has no MIME type.
        {"Makefile", "application/octet-stream"},
        {"file.", "application/octet-stream"},
        {".pdf", "application/octet-stream"},
        {"photo.raw", "application/octet-stream"},
        {"Slides.docpkg", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Transfers::mimeType(c.name), c.mime);
    }
}

TEST(TransfersFiles, SessionSettingsBoundIdleTimeAndTheWholeTransfer) {
    const curl::SessionSettings settings = Transfers::sessionSettings("agent");

    EXPECT_EQ(settings.userAgent, "agent");
    EXPECT_EQ(settings.connectTimeout, std::chrono::seconds(60));
    EXPECT_EQ(settings.idleTimeout, std::chrono::seconds(60));
    EXPECT_EQ(settings.totalTimeout, std::chrono::seconds(3600));
}

}  // namespace
}  // namespace orvel
