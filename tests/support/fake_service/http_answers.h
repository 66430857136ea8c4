#pragma once

#include "tests/support/fake_service/service_failure.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace orvel::fake {

// Compact JSON; invalid UTF-8 in seeded names is replaced rather than thrown.
std::string compactJSON(const nlohmann::json& value);

void answerJSON(httplib::Response& response, int status, const nlohmann::json& body);

// The service's error body {"error", "message"[, "used", "quota"]}.
void answerError(httplib::Response& response, int status, const std::string& code, const std::string& message);
void answerFailure(httplib::Response& response, const DriveFailure& failure);

// An RFC 6749 error body {"error", "error_description"}.
void answerOAuthFailure(httplib::Response& response, const OAuthFailure& failure);

// The media type of a Content-Type value, lower-cased, without parameters.
std::string mediaType(const std::string& contentType);

}  // namespace orvel::fake
