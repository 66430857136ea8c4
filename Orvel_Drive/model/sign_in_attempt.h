#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Orvel_Drive/SignIn/sign_in_flow.h"

namespace orvel::app {

// One browser sign-in as the model drives it, so that tests can script the
// outcome without a browser.
class SignInAttempt {
public:
    virtual ~SignInAttempt() = default;

    // Blocks until the sign-in ends (the model calls it on a worker); `keep`
    // saves the new sign-in before the browser hears that it succeeded.
    // Throws SignInError (cancelled when `cancel` was called), what `keep`
    // threw, or whatever the flow passes on.
    [[nodiscard]] virtual SignInFlow::Result run(const SignInFlow::Keep& keep) = 0;
    // Ends a running `run` as cancelled; from any thread.
    virtual void cancel() = 0;
    // The authorization page of this attempt once known, to open it again.
    [[nodiscard]] virtual std::optional<URL> authorizeURL() const = 0;
};

using SignInAttemptFactory = std::function<std::shared_ptr<SignInAttempt>()>;

// The application's attempt: the browser flow itself.
class SignInFlowAttempt final : public SignInAttempt {
public:
    explicit SignInFlowAttempt(SignInFlow::Settings settings) : flow_(std::move(settings)) {}

    [[nodiscard]] SignInFlow::Result run(const SignInFlow::Keep& keep) override { return flow_.run(keep); }
    void cancel() override { flow_.cancel(); }
    [[nodiscard]] std::optional<URL> authorizeURL() const override { return flow_.authorizeURL(); }

private:
    SignInFlow flow_;
};

}  // namespace orvel::app
