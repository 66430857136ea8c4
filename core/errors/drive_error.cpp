/*
 * Builds `DriveError` values and maps service failures onto them. Each named constructor sets its
 * case's payload and the summary that `what()` returns. `from` decodes an optional JSON error body
 * and chooses a case from the HTTP status and the body's error code. `isTransient` and
 * `operator==` read the stored payload back.
 */
#include "core/errors/drive_error.h"

#include "common/json/json_reader.h"
#include "core/model/flexible_int64.h"

namespace orvel {

// Every enumerator has a case, so "unknown" is reached only by a value outside the enumeration.
std::string_view rawValue(DriveError::Kind kind) noexcept {
    switch (kind) {
        case DriveError::Kind::quotaExceeded: return "quotaExceeded";
        case DriveError::Kind::server: return "server";
        case DriveError::Kind::transport: return "transport";
        case DriveError::Kind::notSignedIn: return "notSignedIn";
        case DriveError::Kind::planRequired: return "planRequired";
        case DriveError::Kind::tooLarge: return "tooLarge";
        case DriveError::Kind::notFound: return "notFound";
        case DriveError::Kind::readOnly: return "readOnly";
        case DriveError::Kind::badParent: return "badParent";
        case DriveError::Kind::badName: return "badName";
        case DriveError::Kind::notUploaded: return "notUploaded";
        case DriveError::Kind::driveOff: return "driveOff";
    }
    return "unknown";
}

// The summary starts as the case's raw name, such as "notFound"; only `server` and `transport`
// replace it.
DriveError::DriveError(Kind kind) : kind_(kind), summary_(rawValue(kind)) {}

DriveError DriveError::quotaExceeded(std::optional<std::int64_t> used, std::optional<std::int64_t> quota) {
    DriveError error(Kind::quotaExceeded);
    error.used_ = used;
    error.quota_ = quota;
    return error;
}

DriveError DriveError::server(int status, std::optional<std::string> code, std::optional<std::string> message) {
    DriveError error(Kind::server);
    error.status_ = status;
    error.code_ = std::move(code);
    error.message_ = std::move(message);
    // Status 500 with code "internal" gives "server error 500 (internal)"; the message never
    // enters the summary.
    error.summary_ = "server error " + std::to_string(status);
    if (error.code_) error.summary_ += " (" + *error.code_ + ")";
    return error;
}

DriveError DriveError::transport(std::string description) {
    DriveError error(Kind::transport);
    // The summary is built before `description` is moved from.
    error.summary_ = "transport error: " + description;
    error.description_ = std::move(description);
    return error;
}

std::optional<DriveError::Body> DriveError::Body::decode(std::string_view bytes) {
    try {
        json::Document document = json::Document::parse(bytes);
        json::Object object = document.root().object();
        Body body;
        body.error = object.optionalString("error");
        body.message = object.optionalString("message");
        // Counts go through `decodeFlexibleInt64`, so their JSON form is left to that decoder.
        if (auto used = object.optional("used")) body.used = decodeFlexibleInt64(*used);
        if (auto quota = object.optional("quota")) body.quota = decodeFlexibleInt64(*quota);
        return body;
    } catch (const json::DecodeError&) {
        // Only decode failures are caught; any other exception leaves this function.
        return std::nullopt;
    }
}

DriveError DriveError::from(int status, std::string_view bytes) {
    // An undecodable body counts as an empty one, so the case then depends on the status alone.
    Body body = Body::decode(bytes).value_or(Body{});
    const std::string code = body.error.value_or("");
    const bool hasCode = body.error.has_value();
    auto plainServer = [&] { return server(status, body.error, body.message); };
    switch (status) {
        case 400:
            if (hasCode && code == "bad_parent") return badParent();
            if (hasCode && code == "bad_name") return badName();
            return plainServer();
        case 401: return notSignedIn();
        // Any 403 without "plan_required", including one with no body, becomes `readOnly`.
        case 403: return hasCode && code == "plan_required" ? planRequired() : readOnly();
        case 404: return notFound();
        case 409: return hasCode && code == "not_uploaded" ? notUploaded() : plainServer();
        case 413: return tooLarge();
        // 503 with "drive_off" becomes `driveOff`, which is not transient; any other 503 stays a
        // transient server error.
        case 503: return hasCode && code == "drive_off" ? driveOff() : plainServer();
        // A 507 keeps whichever of `used` and `quota` the body carried.
        case 507: return quotaExceeded(body.used, body.quota);
        // An unlisted status such as 418 keeps its status, code and message as a plain server
        // error.
        default: return plainServer();
    }
}

bool DriveError::isTransient() const noexcept {
    switch (kind_) {
        // Status 0 and other 4xx answers are not transient; 429, 500 and 599 are.
        case Kind::server: return status_ == 429 || status_ >= 500;
        case Kind::transport:
        case Kind::notUploaded: return true;
        default: return false;
    }
}

// The summary is not compared because it is derived from the kind, status, code and description.
bool DriveError::operator==(const DriveError& other) const noexcept {
    return kind_ == other.kind_ && used_ == other.used_ && quota_ == other.quota_ && status_ == other.status_ &&
           code_ == other.code_ && message_ == other.message_ && description_ == other.description_;
}

}  // namespace orvel
