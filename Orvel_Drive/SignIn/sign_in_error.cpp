/*
 * Maps each SignInError kind to a stable name, a localised user text and a fixed what() string.
 * Only description uses the carried text, so what() never includes a server's description or a
 * listener's details.
 */
#include "Orvel_Drive/SignIn/sign_in_error.h"

namespace orvel::app {

std::string_view rawValue(SignInError::Kind kind) noexcept {
    switch (kind) {
        case SignInError::Kind::denied: return "denied";
        case SignInError::Kind::listener: return "listener";
        case SignInError::Kind::cancelled: return "cancelled";
        case SignInError::Kind::timedOut: return "timedOut";
        case SignInError::Kind::insecurePage: return "insecurePage";
        case SignInError::Kind::browser: return "browser";
        case SignInError::Kind::notSaved: return "notSaved";
    }
    // Reached only for a value outside the enumerators, because every named case returns.
    return "unknown";
}

std::string SignInError::description(const LocalizationTable& texts) const {
    // Carried text wins, such as a server's refusal description or the listener's failure message.
    if (text_) return *text_;
    switch (kind_) {
        case Kind::denied: return texts.text("browser.denied");
        // A listener error has no key of its own and falls through to the generic text.
        case Kind::listener: break;
        case Kind::cancelled: return texts.text("signin.cancelled");
        case Kind::timedOut: return texts.text("signin.timedOut");
        case Kind::insecurePage: return texts.text("signin.insecurePage");
        case Kind::browser: return texts.text("signin.browser");
        case Kind::notSaved: return texts.text("signin.notSaved");
    }
    return texts.text("browser.generic");
}

// Returns string literals, so nothing is allocated and the call cannot throw.
const char* SignInError::what() const noexcept {
    switch (kind_) {
        case Kind::denied: return "sign-in error: denied";
        case Kind::listener: return "sign-in error: listener";
        case Kind::cancelled: return "sign-in error: cancelled";
        case Kind::timedOut: return "sign-in error: timedOut";
        case Kind::insecurePage: return "sign-in error: insecurePage";
        case Kind::browser: return "sign-in error: browser";
        case Kind::notSaved: return "sign-in error: notSaved";
    }
    return "sign-in error";
}

}  // namespace orvel::app
