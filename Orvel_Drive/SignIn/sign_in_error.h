#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/localization.h"

namespace orvel::app {

// Why a browser sign-in ended without tokens (besides the service's and the
// transport's own errors, which pass through unchanged).
class SignInError : public std::exception {
public:
    enum class Kind {
        denied,
        listener,
        cancelled,
        timedOut,
        // The authorization page's address is neither https nor the http of
        // an http issuer, so it was not handed to the browser.
        insecurePage,
        // No browser took the authorization page.
        browser,
        // The new sign-in could not be kept on this computer (the keyring
        // was unavailable or its prompt was cancelled).
        notSaved,
    };

    // The authorization server refused; `text` is its description, if any.
    [[nodiscard]] static SignInError denied(std::optional<std::string> text = std::nullopt) {
        return SignInError(Kind::denied, std::move(text));
    }
    // The loopback listener could not start; `text` says why.
    [[nodiscard]] static SignInError listener(std::string text) { return SignInError(Kind::listener, std::move(text)); }
    [[nodiscard]] static SignInError cancelled() { return SignInError(Kind::cancelled, std::nullopt); }
    [[nodiscard]] static SignInError timedOut() { return SignInError(Kind::timedOut, std::nullopt); }
    [[nodiscard]] static SignInError insecurePage() { return SignInError(Kind::insecurePage, std::nullopt); }
    [[nodiscard]] static SignInError browser() { return SignInError(Kind::browser, std::nullopt); }
    [[nodiscard]] static SignInError notSaved() { return SignInError(Kind::notSaved, std::nullopt); }

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const std::optional<std::string>& text() const noexcept { return text_; }

    // What the user reads: the carried text, else the localised text of
    // "browser.denied", "signin.cancelled", "signin.timedOut",
    // "signin.insecurePage", "signin.browser" or "signin.notSaved".
    [[nodiscard]] std::string description(const LocalizationTable& texts) const;

    // The case alone, never the carried text.
    [[nodiscard]] const char* what() const noexcept override;

    bool operator==(const SignInError& other) const noexcept { return kind_ == other.kind_ && text_ == other.text_; }

private:
    SignInError(Kind kind, std::optional<std::string> text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::optional<std::string> text_;
};

[[nodiscard]] std::string_view rawValue(SignInError::Kind kind) noexcept;

}  // namespace orvel::app
