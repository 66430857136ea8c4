#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// The service's error model: what the drive API's callers see when a request
// fails. A value (kind plus payload) that compares by case and payload.
class DriveError : public std::exception {
public:
    enum class Kind {
        quotaExceeded,
        server,
        transport,
        notSignedIn,
        planRequired,
        tooLarge,
        notFound,
        readOnly,
        badParent,
        badName,
        notUploaded,
        driveOff,
    };

    // The error answer that the service sends with a failure status.
    struct Body {
        std::optional<std::string> error;
        std::optional<std::string> message;
        std::optional<std::int64_t> used;
        std::optional<std::int64_t> quota;

        // Undecodable bytes (not JSON, not an object, a mistyped key) give no body.
        static std::optional<Body> decode(std::string_view bytes);
    };

    static DriveError quotaExceeded(std::optional<std::int64_t> used, std::optional<std::int64_t> quota);
    static DriveError server(int status, std::optional<std::string> code = std::nullopt,
                             std::optional<std::string> message = std::nullopt);
    static DriveError transport(std::string description);
    static DriveError notSignedIn() { return DriveError(Kind::notSignedIn); }
    static DriveError planRequired() { return DriveError(Kind::planRequired); }
    static DriveError tooLarge() { return DriveError(Kind::tooLarge); }
    static DriveError notFound() { return DriveError(Kind::notFound); }
    static DriveError readOnly() { return DriveError(Kind::readOnly); }
    static DriveError badParent() { return DriveError(Kind::badParent); }
    static DriveError badName() { return DriveError(Kind::badName); }
    static DriveError notUploaded() { return DriveError(Kind::notUploaded); }
    static DriveError driveOff() { return DriveError(Kind::driveOff); }

    // Maps a failure answer of the service to its case; never fails.
    static DriveError from(int status, std::string_view body);

    Kind kind() const noexcept { return kind_; }
    // Payload of `quotaExceeded`.
    const std::optional<std::int64_t>& used() const noexcept { return used_; }
    const std::optional<std::int64_t>& quota() const noexcept { return quota_; }
    // Payload of `server`.
    int status() const noexcept { return status_; }
    const std::optional<std::string>& code() const noexcept { return code_; }
    const std::optional<std::string>& message() const noexcept { return message_; }
    // Payload of `transport`.
    const std::string& description() const noexcept { return description_; }

    // Worth trying again later: 429 and 5xx server answers, transport failures, not-uploaded.
    bool isTransient() const noexcept;

    // Names the case with its status and code only; never a body, message or token.
    const char* what() const noexcept override { return summary_.c_str(); }

    bool operator==(const DriveError& other) const noexcept;

private:
    explicit DriveError(Kind kind);

    Kind kind_;
    std::optional<std::int64_t> used_;
    std::optional<std::int64_t> quota_;
    int status_ = 0;
    std::optional<std::string> code_;
    std::optional<std::string> message_;
    std::string description_;
    std::string summary_;
};

std::string_view toString(DriveError::Kind kind) noexcept;

}  // namespace orvel
