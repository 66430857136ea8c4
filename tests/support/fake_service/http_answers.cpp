/*
 * Turns service outcomes into HTTP responses. Every answer goes through answerJSON, which sets the
 * status and a compact JSON body; the error helpers only shape that body for drive refusals or
 * OAuth refusals. mediaType normalises a Content-Type header so request parsers can compare it
 * with a bare media type.
 */
#include "tests/support/fake_service/http_answers.h"

#include <cctype>

#include "tests/support/fake_service/ascii_case.h"

namespace orvel::fake {

std::string compactJSON(const nlohmann::json& value) {
    // An indent of -1 gives a single line, and false keeps non-ASCII UTF-8 unescaped. The replace
    // handler writes U+FFFD for invalid bytes, so dumping does not throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answerJSON(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(compactJSON(body), "application/json");
}

void answerError(httplib::Response& response, int status, const std::string& code, const std::string& message) {
    answerJSON(response, status, {{"error", code}, {"message", message}});
}

void answerFailure(httplib::Response& response, const DriveFailure& failure) {
    nlohmann::json body{{"error", failure.code}, {"message", failure.what()}};
    // These keys appear only when set, which the shown factories do only in quotaExceeded.
    if (failure.used) body["used"] = *failure.used;
    if (failure.quota) body["quota"] = *failure.quota;
    answerJSON(response, failure.status, body);
}

void answerOAuthFailure(httplib::Response& response, const OAuthFailure& failure) {
    response.set_header("Cache-Control", "no-store");
    answerJSON(response, failure.status, {{"error", failure.error}, {"error_description", failure.what()}});
}

std::string mediaType(const std::string& contentType) {
    // find gives npos when there is no ';', so the whole value is kept. For example, "
    // Application/JSON ; charset=utf-8" becomes " Application/JSON ", then "Application/JSON" once
    // all whitespace is removed, then "application/json".
    std::string type = contentType.substr(0, contentType.find(';'));
    std::erase_if(type, [](unsigned char c) { return std::isspace(c); });
    return lowercasedASCII(type);
}

}  // namespace orvel::fake
