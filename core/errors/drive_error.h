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
        [[nodiscard]] static std::optional<Body> decode(std::string_view bytes);
    };

    [[nodiscard]] static DriveError quotaExceeded(std::optional<std::int64_t> used, std::optional<std::int64_t> quota);
    [[nodiscard]] static DriveError server(int status, std::optional<std::string> code = std::nullopt,
                                           std::optional<std::string> message = std::nullopt);
    [[nodiscard]] static DriveError transport(std::string description);
    [[nodiscard]] static DriveError notSignedIn() { return DriveError(Kind::notSignedIn); }
    [[nodiscard]] static DriveError planRequired() { return DriveError(Kind::planRequired); }
    [[nodiscard]] static DriveError tooLarge() { return DriveError(Kind::tooLarge); }
    [[nodiscard]] static DriveError notFound() { return DriveError(Kind::notFound); }
    [[nodiscard]] static DriveError readOnly() { return DriveError(Kind::readOnly); }
    [[nodiscard]] static DriveError badParent() { return DriveError(Kind::badParent); }
    [[nodiscard]] static DriveError badName() { return DriveError(Kind::badName); }
    [[nodiscard]] static DriveError notUploaded() { return DriveError(Kind::notUploaded); }
    [[nodiscard]] static DriveError driveOff() { return DriveError(Kind::driveOff); }

    // Maps a failure answer of the service to its case; never fails.
    [[nodiscard]] static DriveError from(int status, std::string_view body);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // Payload of `quotaExceeded`.
    [[nodiscard]] const std::optional<std::int64_t>& used() const noexcept { return used_; }
    [[nodiscard]] const std::optional<std::int64_t>& quota() const noexcept { return quota_; }
    // Payload of `server`.
    [[nodiscard]] int status() const noexcept { return status_; }
    [[nodiscard]] const std::optional<std::string>& code() const noexcept { return code_; }
    [[nodiscard]] const std::optional<std::string>& message() const noexcept { return message_; }
    // Payload of `transport`.
    [[nodiscard]] const std::string& description() const noexcept { return description_; }

    // Worth trying again later: 429 and 5xx server answers, transport failures, not-uploaded.
    [[nodiscard]] bool isTransient() const noexcept;

    // Names the case with its status and code only; never a body, message or token.
    [[nodiscard]] const char* what() const noexcept override { return summary_.c_str(); }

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

[[nodiscard]] std::string_view rawValue(DriveError::Kind kind) noexcept;

}  // namespace orvel
