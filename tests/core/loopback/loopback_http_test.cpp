/*
 * Checks three LoopbackHTTP helpers: requestTarget, which pulls the path from a raw HTTP request
 * line; response, which wraps an HTML page in a complete HTTP/1.1 response; and escape, which
 * replaces HTML special characters with entities. The target cases run as a parameterised suite
 * listed by case name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/loopback/loopback_http.h"

namespace orvel {
namespace {

struct TargetCase {
    const char* name;
    std::string received;
    std::optional<std::string> target;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const TargetCase& testCase, std::ostream* out) { *out << testCase.name; }

class RequestTarget : public testing::TestWithParam<TargetCase> {};

// A target comes back only for a CRLF-ended line of exactly three space-separated parts:
// upper-case GET, a target starting with a slash, and HTTP/1.0 or HTTP/1.1, all valid UTF-8 within
// the byte limit.
TEST_P(RequestTarget, ReadsOnlyACompleteGetLine) {
    EXPECT_EQ(LoopbackHTTP::requestTarget(GetParam().received), GetParam().target);
}

std::string longLine() {
    // The 8200 letters alone push the line past the limit, even though it ends properly.
    std::string line = "GET /callback?code=" + std::string(8200, 'a') + " HTTP/1.1\r\n";
    return line;
}

// A complete request line, then filler up to 8192 bytes whose last character
// is cut inside a two-byte UTF-8 sequence.
std::string cutInsideACharacter() {
    // The request line itself is valid, so the expected nullopt shows that a character cut at the
    // limit rejects the whole request.
    std::string bytes = "GET /callback?code=1 HTTP/1.1\r\nX: ";
    while (bytes.size() < 8191) bytes += "a";
    bytes += "\xD0\xB4";  // the 8192nd byte is the lead byte alone
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RequestTarget,
    testing::Values(TargetCase{"Plain", "GET /callback?code=abc&state=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                               "/callback?code=abc&state=x"},
                    TargetCase{"RunsOfSpaces", "GET  /callback?code=abc   HTTP/1.1\r\n", "/callback?code=abc"},
                    TargetCase{"Http10", "GET / HTTP/1.0\r\n", "/"},
                    TargetCase{"NoLineEndYet", "GET /callback?code=abc HTTP/1.1", std::nullopt},
                    TargetCase{"OnlyNewline", "GET /callback HTTP/1.1\n", std::nullopt},
                    TargetCase{"LineLongerThanTheLimit", longLine(), std::nullopt},
                    TargetCase{"Post", "POST /callback HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"LowerCaseMethod", "get /callback HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"Http2", "GET /callback HTTP/2\r\n", std::nullopt},
                    TargetCase{"RelativeTarget", "GET callback HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"AbsoluteURLTarget", "GET http://127.0.0.1/callback HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"FourParts", "GET /a b HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"TabIsNotASeparator", "GET\t/callback HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"InvalidUTF8", "GET /\xFF HTTP/1.1\r\n", std::nullopt},
                    TargetCase{"CutInsideACharacterAtTheLimit", cutInsideACharacter(), std::nullopt},
                    TargetCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopbackResponse, BuildsTheHeadWithTheUTF8Length) {
    // Content-Length counts bytes: 3 for <p>, 24 for twelve two-byte letters, 1 for the space and
    // 4 for </p> make 32.
    const std::string page = "<p>Вход выполнен</p>";  // 12 letters of two bytes: 32 bytes, 20 characters
    EXPECT_EQ(LoopbackHTTP::response(page, 200),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 32"
              "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                  page);
}

TEST(LoopbackResponse, CallsEveryOtherStatusABadRequest) {
    // The statuses 400, 404 and 500 all get the reason phrase Bad Request, with an empty body of
    // length 0.
    for (int status : {400, 404, 500}) {
        std::string bytes = LoopbackHTTP::response("", status);
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "HTTP/1.1 " + std::to_string(status) + " Bad Request");
        EXPECT_NE(bytes.find("Content-Length: 0\r\n"), std::string::npos);
    }
}

TEST(LoopbackEscape, EscapesAmpersandFirstAndLeavesTheApostrophe) {
    // Replacing the ampersand before the other characters keeps the entities it adds from being
    // escaped again. An existing entity in the input is escaped as plain text, and apostrophes and
    // non-ASCII letters pass through.
    EXPECT_EQ(LoopbackHTTP::escape("&lt;"), "&amp;lt;");
    EXPECT_EQ(LoopbackHTTP::escape("<a href=\"x\">it's</a>"), "&lt;a href=&quot;x&quot;&gt;it's&lt;/a&gt;");
    EXPECT_EQ(LoopbackHTTP::escape("Привет"), "Привет");
    EXPECT_EQ(LoopbackHTTP::escape(""), "");
}

}  // namespace
}  // namespace orvel
