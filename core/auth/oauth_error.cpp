/*
 * Builds the two kinds of OAuthError and maps a refused HTTP answer onto them. from reads the body
 * as an RFC 6749 error object. A body that does not decode still yields a server error that
 * carries only the status.
 */
#include "core/auth/oauth_error.h"

#include "common/json/json_reader.h"

namespace orvel {

OAuthError::OAuthError(Kind kind) : kind_(kind) {}

OAuthError OAuthError::server(int status, std::optional<std::string> error, std::optional<std::string> description) {
    OAuthError result(Kind::server);
    result.status_ = status;
    result.error_ = std::move(error);
    result.description_ = std::move(description);
    // Example: status 400 with error "invalid_request" gives "authorization server error 400
    // (invalid_request)"; the description never enters the summary.
    result.summary_ = "authorization server error " + std::to_string(status);
    if (result.error_) result.summary_ += " (" + *result.error_ + ")";
    return result;
}

OAuthError OAuthError::invalidGrant() {
    OAuthError result(Kind::invalidGrant);
    result.summary_ = "authorization server error: invalid_grant";
    return result;
}

std::optional<OAuthError::Body> OAuthError::Body::decode(std::string_view bytes) {
    try {
        json::Document document = json::Document::parse(bytes);
        json::Object object = document.root().object();
        return Body{object.optionalString("error"), object.optionalString("error_description")};
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

OAuthError OAuthError::from(int status, std::string_view bytes) {
    auto body = Body::decode(bytes);
    if (!body) return server(status);
    // invalidGrant drops the status and description and leaves status at 0, so any two
    // invalid-grant errors compare equal whatever the HTTP status was.
    if (body->error == "invalid_grant") return invalidGrant();
    return server(status, std::move(body->error), std::move(body->error_description));
}

bool OAuthError::operator==(const OAuthError& other) const noexcept {
    return kind_ == other.kind_ && status_ == other.status_ && error_ == other.error_ &&
           description_ == other.description_;
}

}  // namespace orvel
