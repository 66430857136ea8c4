#pragma once

#include <chrono>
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
        std::shared_ptr<UrlOpener> browser;
        std::chrono::milliseconds codeTimeout = LoopbackListener::defaultCodeTimeout;
        std::chrono::milliseconds emailTimeout = std::chrono::seconds(8);
        std::chrono::milliseconds successPageTime = std::chrono::milliseconds(1800);
        std::chrono::milliseconds failurePageTime = std::chrono::milliseconds(2500);
    };

    // The name the client registers under at the authorization server.
    static constexpr std::string_view clientName = "Orvel Drive для Mac";

    explicit SignInFlow(Settings settings);
    ~SignInFlow();
    SignInFlow(const SignInFlow&) = delete;
    SignInFlow& operator=(const SignInFlow&) = delete;

    // Runs the sign-in once; blocks (run it off the GUI thread). Throws
    // SignInError, the OAuth client's errors or the transport's.
    [[nodiscard]] Result run();
    // Ends a running wait for the browser as cancelled; from any thread.
    void cancel();
    // The authorization page of this attempt, once known (to open it again).
    [[nodiscard]] std::optional<URL> authorizeURL() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace orvel::app
