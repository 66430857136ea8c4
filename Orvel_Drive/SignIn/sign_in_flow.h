#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Orvel_Drive/SignIn/loopback_listener.h"
#include "Orvel_Drive/SignIn/page_maker.h"
#include "Orvel_Drive/SignIn/url_opener.h"
#include "common/http/http_types.h"
#include "common/http/url.h"
#include "core/auth/tokens.h"
#include "shared/status/shared_state.h"

// Also tested in tests/Orvel_Drive/SignIn/browser_sign_in_test.cpp.
namespace orvel::app {

// One browser sign-in with OAuth 2 and PKCE: discovery, a registered public
// client (kept in the shared status per issuer), the authorization page in the
// desktop's browser, the code on the loopback listener, the exchange, the
// account e-mail, and the browser's result page.
class SignInFlow {
public:
    struct Result {
        Tokens tokens;
        std::optional<std::string> email;
        bool operator==(const Result&) const = default;
    };

    struct Settings {
        std::shared_ptr<HTTPTransport> transport;
        URL issuer;  // the service base URL
        SharedState state;
        PageMaker pages;
        std::shared_ptr<URLOpener> browser;
        std::chrono::milliseconds codeTimeout = LoopbackListener::defaultCodeTimeout;
        std::chrono::milliseconds emailTimeout = std::chrono::seconds(8);
        // The longest the listener stays up for the result page to reach the
        // browser; it stops as soon as the page has been sent.
        std::chrono::milliseconds successPageTime = std::chrono::milliseconds(1800);
        std::chrono::milliseconds failurePageTime = std::chrono::milliseconds(2500);
    };

    // The name the client registers under at the authorization server.
    static constexpr std::string_view clientName = "Orvel Drive для Mac";

    explicit SignInFlow(Settings settings);
    ~SignInFlow();
    SignInFlow(const SignInFlow&) = delete;
    SignInFlow& operator=(const SignInFlow&) = delete;

    // Keeps a new sign-in (the application saves its tokens); throws when it
    // cannot.
    using Keep = std::function<void(const Result&)>;

    // Runs the sign-in once; blocks (run it off the GUI thread). The tokens
    // returned are those the e-mail lookup ended with: it may have refreshed
    // them, spending the refresh token granted with the code. `keep` runs
    // before the browser is told that the drive is connected; what it throws
    // shows the browser the failure page (with the text of "notSaved") and
    // is thrown on. Throws SignInError, the OAuth client's errors or the
    // transport's; the listener is stopped on every way out.
    [[nodiscard]] Result run(const Keep& keep = {});
    // Ends a running wait for the browser as cancelled; from any thread. A
    // cancel before the wait ends the flow before the browser is opened;
    // once the code has arrived the flow runs to its end.
    void cancel();
    // The authorization page of this attempt, once known (to open it again).
    [[nodiscard]] std::optional<URL> authorizeURL() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvel::app
