#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/localization.h"

namespace orvel::app {

// Why a browser sign-in ended without tokens (besides the service's and the
// transport's own errors, which pass through unchanged).
class SignInError : public std::exception {
public:
    enum class Kind { denied, listener, cancelled, timedOut };

    // The authorization server refused; `text` is its description, if any.
    [[nodiscard]] static SignInError denied(std::optional<std::string> text = std::nullopt) {
        return SignInError(Kind::denied, std::move(text));
    }
    // The loopback listener could not start; `text` says why.
    [[nodiscard]] static SignInError listener(std::string text) { return SignInError(Kind::listener, std::move(text)); }
    [[nodiscard]] static SignInError cancelled() { return SignInError(Kind::cancelled, std::nullopt); }
    [[nodiscard]] static SignInError timedOut() { return SignInError(Kind::timedOut, std::nullopt); }

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const std::optional<std::string>& text() const noexcept { return text_; }

    // What the user reads: the carried text, else the localised text of
    // "browser.denied", "signin.cancelled" or "signin.timedOut".
    [[nodiscard]] std::string description(const LocalizationTable& texts) const;

    [[nodiscard]] const char* what() const noexcept override;

    bool operator==(const SignInError& other) const noexcept { return kind_ == other.kind_ && text_ == other.text_; }

private:
    SignInError(Kind kind, std::optional<std::string> text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::optional<std::string> text_;
};

}  // namespace orvel::app
