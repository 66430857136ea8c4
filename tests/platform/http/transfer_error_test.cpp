/*
 * Checks that TransferError::kind tells why no response came: a request that can never be sent, a
 * non-HTTP URL, credentials in the URL, or a network failure. The URL for the unsendable cases
 * uses a loopback port with nothing listening, so any kind other than failed there shows the
 * request was stopped before connecting.
 */
#include "platform/http/transfer_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/http/session.h"
#include "tests/support/loopback_server.h"

namespace orvel::curl {
namespace {

// Callers of the curl layer tell a request that can never be sent from a
// network failure worth trying again by the kind of the error.
TEST(TransferError, KindSaysWhyNoResponseCame) {
    const Session session(SessionSettings{.userAgent = "test"});
    const std::string unused = "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/x";
    struct Case {
        const char* name;
        std::string method;
        std::string url;
        HTTPHeaders headers;
        TransferError::Kind kind;
    };
    // The CR LF would start a second header line, and "GET /" contains a space, which a method
    // token cannot.
    const Case cases[] = {
        {"header value with a line break",
         "GET",
         unused,
         {{"X-Test", "a\r\nB: c"}},
         TransferError::Kind::unsendableRequest},
        {"method that is not a token", "GET /", unused, {}, TransferError::Kind::unsendableRequest},
        {"another protocol", "GET", "ftp://127.0.0.1/x", {}, TransferError::Kind::notHTTP},
        {"credentials in the URL", "GET", "http://user:pw@127.0.0.1/x", {}, TransferError::Kind::credentialsInURL},
        {"nothing listening", "GET", unused, {}, TransferError::Kind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Transfer transfer = session.transfer(c.method, c.url, c.headers);
            // The response head is discarded; reaching ADD_FAILURE means perform returned instead
            // of throwing.
            static_cast<void>(transfer.perform());
            ADD_FAILURE() << "no error";
        } catch (const TransferError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

}  // namespace
}  // namespace orvel::curl
