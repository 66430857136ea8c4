#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// A refusal by the authorization server. A value that compares by case and payload.
class OAuthError : public std::exception {
public:
    enum class Kind { server, invalidGrant };

    // The error answer of the authorization server (RFC 6749, section 5.2).
    struct Body {
        std::optional<std::string> error;
        std::optional<std::string> error_description;

        // None for bytes that are not a JSON object of these two texts.
        [[nodiscard]] static std::optional<Body> decode(std::string_view bytes);
    };

    // A status that is not a success for the operation, with the answer's
    // `error` and `error_description` when it carried them.
    [[nodiscard]] static OAuthError server(int status, std::optional<std::string> error = std::nullopt,
                                           std::optional<std::string> description = std::nullopt);
    // The refresh token is no longer accepted, or there is none to send.
    [[nodiscard]] static OAuthError invalidGrant();

    // The error of a refused answer: "invalid_grant" at any status is
    // `invalidGrant`; everything else is `server`.
    [[nodiscard]] static OAuthError from(int status, std::string_view body);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] int status() const noexcept { return status_; }
    [[nodiscard]] const std::optional<std::string>& error() const noexcept { return error_; }
    [[nodiscard]] const std::optional<std::string>& description() const noexcept { return description_; }

    // The case with its status and error code; never the server's description.
    [[nodiscard]] const char* what() const noexcept override { return summary_.c_str(); }

    bool operator==(const OAuthError& other) const noexcept;

private:
    explicit OAuthError(Kind kind);

    Kind kind_;
    int status_ = 0;
    std::optional<std::string> error_;
    std::optional<std::string> description_;
    std::string summary_;
};

}  // namespace orvel
