#include "Orvel_Drive/SignIn/sign_in_flow.h"

#include <mutex>

#include "Orvel_Drive/SignIn/email_lookup.h"
#include "Orvel_Drive/SignIn/exchange_failure.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "core/auth/authorization_request.h"
#include "core/auth/oauth_client.h"
#include "core/auth/oauth_constants.h"
#include "core/auth/pkce.h"
#include "core/loopback/browser_page.h"

namespace orvel::app {
namespace {

// Stops the listener on every way out of the flow.
class ListenerStop {
public:
    explicit ListenerStop(std::shared_ptr<LoopbackListener> listener) : listener_(std::move(listener)) {}
    ~ListenerStop() { listener_->stop(); }
    ListenerStop(const ListenerStop&) = delete;
    ListenerStop& operator=(const ListenerStop&) = delete;

private:
    std::shared_ptr<LoopbackListener> listener_;
};

// Only a page as safe as the issuer itself goes to the browser: https, or
// http while the service is configured over http (local testing).
bool mayOpen(const URL& page, const URL& issuer) {
    return page.scheme == "https" || (page.scheme == "http" && issuer.scheme == "http");
}

}  // namespace

struct SignInFlow::State {
    Settings settings;

    // Guards the three fields below: `cancel` runs on another thread than `run`.
    mutable std::mutex mutex;
    std::shared_ptr<LoopbackListener> listener;
    std::optional<URL> authorizeURL;
    bool cancelled = false;
};

SignInFlow::SignInFlow(Settings settings) : state_(std::make_unique<State>()) {
    state_->settings = std::move(settings);
}

SignInFlow::~SignInFlow() = default;

SignInFlow::Result SignInFlow::run(const Keep& keep) {
    const Settings& settings = state_->settings;
    const OAuthClient oauth(settings.transport, settings.issuer);
    const ServerMetadata meta = oauth.discover();

    std::string clientId;
    if (std::optional<std::string> stored = settings.state.clientID(meta.issuer)) {
        clientId = std::move(*stored);
    } else {
        clientId = oauth.registerClient(meta, clientName).client_id;
        settings.state.setClientID(meta.issuer, clientId);
    }

    const std::shared_ptr<LoopbackListener> listener = LoopbackListener::start(settings.pages, settings.codeTimeout);
    const ListenerStop stopsListener(listener);
    if (listener->port() == 0) throw SignInError::listener("The sign-in listener has no port.");

    const AuthorizationRequest request(clientId, OAuth::redirectURI(listener->port()), PKCE::generate(),
                                       PKCE::randomToken(16));
    listener->setRequest(request);
    const URL page = request.url(meta.authorization_endpoint, OAuth::scope);
    {
        std::lock_guard lock(state_->mutex);
        state_->listener = listener;
        state_->authorizeURL = page;
        // A cancel that came while the flow was getting ready ends it here.
        if (state_->cancelled) throw SignInError::cancelled();
    }

    if (!mayOpen(page, settings.issuer)) throw SignInError::insecurePage();
    if (!settings.browser || !settings.browser->open(page)) throw SignInError::browser();

    const std::string code = listener->waitForCode();
    // The browser shows why the sign-in failed, for a while, before the failure goes on.
    const auto showFailure = [&](const std::string& reason, int status) {
        listener->respond(BrowserPage::failure(settings.pages.text, reason, settings.pages.logo), status);
        static_cast<void>(listener->waitUntilAnswered(settings.failurePageTime));
    };

    Tokens tokens;
    try {
        tokens = oauth.exchange(code, request, meta);
    } catch (...) {
        // The registration may be what the server no longer accepts: the
        // next sign-in registers anew.
        settings.state.setClientID(meta.issuer, std::nullopt);
        showFailure(exchangeFailureReason(std::current_exception()), 400);
        throw;
    }

    EmailLookup lookup = lookUpEmail(tokens, settings.transport, settings.issuer, meta, settings.emailTimeout);
    Result result{std::move(lookup.tokens), std::move(lookup.email)};
    if (keep) {
        // The page says "connected" only once the sign-in really is.
        try {
            keep(result);
        } catch (...) {
            showFailure(settings.pages.notSaved, 500);
            throw;
        }
    }
    listener->respond(BrowserPage::success(settings.pages.text, result.email, settings.pages.logo), 200);
    static_cast<void>(listener->waitUntilAnswered(settings.successPageTime));
    return result;
}

void SignInFlow::cancel() {
    std::shared_ptr<LoopbackListener> listener;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        listener = state_->listener;
    }
    if (listener) listener->cancel();
}

std::optional<URL> SignInFlow::authorizeURL() const {
    std::lock_guard lock(state_->mutex);
    return state_->authorizeURL;
}

}  // namespace orvel::app
