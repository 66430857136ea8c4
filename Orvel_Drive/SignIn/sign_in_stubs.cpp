/*
 * Gives the sign-in types minimal definitions. Pages are built empty, the loopback listener never
 * starts, and the flow keeps only its settings. Its run throws a cancelled error, it reports no
 * authorization page, and cancel does nothing.
 */
#include "Orvel_Drive/SignIn/page_maker.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "Orvel_Drive/SignIn/sign_in_flow.h"

// Not built yet: every sign-in ends as cancelled.
namespace orvel::app {

// An error that carries its own text shows that text; any other shows the localized
// "signin.cancelled" text, whatever kind of error it was made as.
std::string SignInError::description(const LocalizationTable& texts) const {
    if (text_) return *text_;
    return texts.text("signin.cancelled");
}

const char* SignInError::what() const noexcept { return "sign-in failed"; }

PageMaker PageMaker::make(const Bundle&, const LocalizationTable&, const std::vector<std::string>&) { return {}; }
PageMaker PageMaker::current() { return {}; }

// Starting always throws, so anyone asking for a listener gets a listener error instead of one.
std::shared_ptr<LoopbackListener> LoopbackListener::start(PageMaker, std::chrono::milliseconds) {
    throw SignInError::listener("not available");
}

struct SignInFlow::State {
    Settings settings;
};

SignInFlow::SignInFlow(Settings settings) : state_(std::make_unique<State>(State{std::move(settings)})) {}
SignInFlow::~SignInFlow() = default;
SignInFlow::Result SignInFlow::run() { throw SignInError::cancelled(); }
void SignInFlow::cancel() {}
std::optional<URL> SignInFlow::authorizeURL() const { return std::nullopt; }

}  // namespace orvel::app
