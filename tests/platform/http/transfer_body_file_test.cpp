/*
 * Tests sending a request body from an open file descriptor with Transfer::setBodyFile, against a
 * loopback server that echoes the body and reports the method and Content-Length it received. The
 * fixture writes each body to a fresh numbered file in a temp folder, and send() builds a
 * transfer, attaches the descriptor and size, collects response chunks and performs it. Cases
 * check that exactly the first size bytes go out from the file's start whatever the descriptor's
 * offset, progress reporting, a file shorter than announced, and a descriptor that cannot be read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/files/unique_fd.h"
#include "platform/http/session.h"
#include "platform/http/transfer.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace orvel::curl {
namespace {

// Bytes that differ from offset to offset, so a chunk sent twice or out of
// order shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // Byte i is (i × 7 + i / 251) & 0xff; e.g. i = 1 gives 7 and i = 251 gives (1757 + 1) & 0xff =
    // 222, so the i / 251 term shifts the 256-byte cycle of i × 7 every 251 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

class TransferBodyFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto echo = [](const httplib::Request& request, httplib::Response& response) {
            // These headers let the test see what the server received, not only the echoed body.
            response.set_header("X-Method", request.method);
            response.set_header("X-Length", request.get_header_value("Content-Length"));
            response.set_content(request.body, "application/octet-stream");
        };
        server.routes().Put("/echo", echo);
        server.routes().Post("/echo", echo);
        server.routes().Put("/moved", [](const httplib::Request&, httplib::Response& response) {
            // A 307 redirect keeps method and body, so the body has to be sent again to /echo.
            response.set_redirect("/echo", 307);
        });
        server.start();
    }

    UniqueFd openFile(const std::string& bytes, int flags = O_RDONLY) {
        // The counter gives every body its own file in the fixture's folder.
        const std::filesystem::path path = folder / ("body" + std::to_string(files++));
        std::ofstream(path, std::ios::binary) << bytes;
        return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC));
    }

    struct Echo {
        ResponseHead head;
        std::string body;
    };
    Echo send(const std::string& method, const std::string& path, int fd, std::uint64_t size,
              Transfer::ProgressObserver observer = {}) {
        Transfer transfer = session.transfer(method, server.url(path), {});
        transfer.setBodyFile(fd, size);
        Echo echo;
        // The sink captures echo by reference, which is fine because perform completes before send
        // returns.
        transfer.setBodySink([&echo](std::string_view chunk) { echo.body.append(chunk); });
        if (observer) transfer.setProgressObserver(std::move(observer));
        echo.head = transfer.perform();
        return echo;
    }

    test::TempFolder folder;
    int files = 0;
    test::LoopbackServer server;
    Session session{SessionSettings{.userAgent = "test"}};
};

TEST_F(TransferBodyFile, SendsTheAnnouncedBytesFromTheFileStart) {
    // Over 3 MiB and 17 bytes past a round size, so the body is large and ends off any
    // power-of-two boundary.
    const std::string bytes = patterned(3 * 1024 * 1024 + 17);
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::uint64_t size;
    };
    const std::vector<Case> cases = {
        {"whole file", "PUT", "/echo", bytes.size()},
        {"other method", "POST", "/echo", bytes.size()},
        {"a prefix only", "PUT", "/echo", 1000},
        {"nothing", "PUT", "/echo", 0},
        // The body is read again from its start for the new location.
        {"after a redirect that keeps the body", "PUT", "/moved", bytes.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UniqueFd fd = openFile(bytes);
        ASSERT_TRUE(fd);
        // The descriptor's own offset plays no part and is left where it was.
        ASSERT_EQ(::lseek(fd.get(), 5, SEEK_SET), 5);

        const Echo echo = send(c.method, c.path, fd.get(), c.size);

        EXPECT_EQ(echo.head.status, 200);
        EXPECT_EQ(echo.head.headers.at("x-method"), c.method);
        // Content-Length follows the size argument, including 1000 and 0, not the file's length.
        EXPECT_EQ(echo.head.headers.at("x-length"), std::to_string(c.size));
        // Comparing with == inside EXPECT_TRUE avoids printing megabytes on failure; only the
        // returned size is shown.
        EXPECT_TRUE(echo.body == bytes.substr(0, c.size)) << echo.body.size() << " bytes came back";
        EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 5);
    }
}

TEST_F(TransferBodyFile, ProgressCountsTheBytesSent) {
    const std::string bytes = patterned(1024 * 1024);
    const UniqueFd fd = openFile(bytes);
    TransferProgress last;

    send("PUT", "/echo", fd.get(), bytes.size(), [&last](const TransferProgress& progress) { last = progress; });

    // The last progress report counts all bytes both as to send and as sent.
    EXPECT_EQ(last.bytesToSend, bytes.size());
    EXPECT_EQ(last.sentBytes, bytes.size());
}

TEST_F(TransferBodyFile, FileShorterThanAnnouncedFailsInsteadOfHanging) {
    // A 100-byte file announced as 200 must end in a TransferError of kind failed rather than a
    // wait for bytes that never come.
    const UniqueFd fd = openFile(patterned(100));
    try {
        send("PUT", "/echo", fd.get(), 200);
        ADD_FAILURE() << "no error";
    } catch (const TransferError& error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::failed);
        EXPECT_STREQ(error.what(), "request body ended early");
    }
}

TEST_F(TransferBodyFile, ReadFailureThrowsItsErrno) {
    // Reading a write-only descriptor fails with EBADF, which reaches the caller as
    // std::system_error, not TransferError.
    const UniqueFd writeOnly = openFile(patterned(100), O_WRONLY);
    try {
        send("PUT", "/echo", writeOnly.get(), 100);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EBADF);
    }
}

}  // namespace
}  // namespace orvel::curl
