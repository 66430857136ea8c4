/*
 * Exception types that carry an HTTP status and an error code alongside the message that what()
 * returns. Handlers throw them, and answerFailure or answerOAuthFailure turn them into response
 * bodies. The static factories fix each status and code pair, so call sites pass only the message.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvel::fake {

// A refusal of the drive API; answered with the service's error body
// {"error", "message", "used", "quota"} and `status`.
struct DriveFailure : std::runtime_error {
    // The message is kept by std::runtime_error; what() returns it, and answerFailure sends it as
    // "message".
    DriveFailure(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status(status), code(std::move(code)) {}

    static DriveFailure badRequest(const std::string& message) { return {400, "bad_request", message}; }
    static DriveFailure badParent(const std::string& message) { return {400, "bad_parent", message}; }
    static DriveFailure badName(const std::string& message) { return {400, "bad_name", message}; }
    static DriveFailure notFound(const std::string& message) { return {404, "not_found", message}; }
    // This factory and tooLarge take no message; their text is fixed.
    static DriveFailure notUploaded() { return {409, "not_uploaded", "nothing was uploaded to the signed URL"}; }
    static DriveFailure tooLarge() { return {413, "too_large", "the file is larger than the service accepts"}; }
    // Status 507 is Insufficient Storage. Among the factories, only this one sets used and quota.
    static DriveFailure quotaExceeded(std::int64_t used, std::int64_t quota) {
        DriveFailure failure(507, "quota_exceeded", "not enough storage left");
        failure.used = used;
        failure.quota = quota;
        return failure;
    }

    // Sent unchanged as the HTTP status of the answer.
    int status;
    std::string code;
    std::optional<std::int64_t> used;
    std::optional<std::int64_t> quota;
};

// A refusal of the authorization server; answered with an RFC 6749 error
// body {"error", "error_description"} and `status`.
struct OAuthFailure : std::runtime_error {
    OAuthFailure(int status, std::string error, const std::string& description)
        : std::runtime_error(description), status(status), error(std::move(error)) {}

    // These give 400, except invalidClient, which gives 401.
    static OAuthFailure invalidRequest(const std::string& description) { return {400, "invalid_request", description}; }
    static OAuthFailure invalidGrant(const std::string& description) { return {400, "invalid_grant", description}; }
    static OAuthFailure invalidClient(const std::string& description) { return {401, "invalid_client", description}; }

    int status;
    // Sent as the RFC 6749 "error" member, while what() becomes "error_description".
    std::string error;
};

}  // namespace orvel::fake
