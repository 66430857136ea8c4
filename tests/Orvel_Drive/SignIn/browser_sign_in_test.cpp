/*
 * Runs the whole browser sign-in against a fake drive service, with a headless browser standing in
 * for the desktop's. It checks both the flow's result and the success page the browser rendered.
 * The opener starts the browser on a thread of its own and returns at once, so the flow can go on
 * waiting for its callback while the browser follows the redirects. rendered joins that thread
 * before it reads the result.
 */
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Orvel_Drive/SignIn/sign_in_flow.h"
#include "Orvel_Drive/SignIn/url_opener.h"
#include "platform/preferences.h"
#include "shared/transport/curl_transport.h"
#include "tests/Orvel_Drive/SignIn/sign_in_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_service/fake_drive_service.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

// Headless Chromium as the desktop's browser: it loads the page, follows
// the redirects and prints the document it rendered when it has loaded.
class HeadlessChromium final : public URLOpener {
public:
    // Joining keeps a visit that is still running from outliving the profile folder and result it
    // uses. Destroying a std::thread that is still joinable would terminate the program.
    ~HeadlessChromium() override {
        if (visit_.joinable()) visit_.join();
    }

    bool open(const URL& url) override {
        // The URL text is captured by value because the thread outlives this call.
        visit_ = std::thread([this, text = url.text] {
            test::ProcessResult result =
                test::runProcess(ORVEL_CHROMIUM, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                                  "--disable-dev-shm-usage",
                                                  "--user-data-dir=" + profile_.path().string(), "--dump-dom", text});
            std::lock_guard lock(mutex_);
            rendered_ = std::move(result);
        });
        return true;
    }

    // The document Chromium rendered, once it has quit.
    test::ProcessResult rendered() {
        if (visit_.joinable()) visit_.join();
        std::lock_guard lock(mutex_);
        // When open was never called, this gives a default ProcessResult.
        return rendered_.value_or(test::ProcessResult{});
    }

private:
    test::TempFolder profile_;
    std::thread visit_;
    std::mutex mutex_;
    std::optional<test::ProcessResult> rendered_;
};

TEST(BrowserSignIn, ChromiumShowsTheSuccessPage) {
    // Skips the test, instead of failing it, where the browser binary is not installed.
    if (!std::filesystem::exists(ORVEL_CHROMIUM))
        GTEST_SKIP() << ORVEL_CHROMIUM << " is missing (scripts/setup installs it)";
    const test::IsolatedHome home;  // whatever Chromium keeps stays out of the real home
    fake::FakeDriveService service;
    // Markup in the account's address must reach the page as text.
    const std::string email = "alex&<b>x</b>@example.com";
    service.drive().setAccountEmail(email);
    service.drive().addFolder("personal", "Projects");
    test::TempFolder preferences;
    auto chromium = std::make_shared<HeadlessChromium>();
    SignInFlow flow(SignInFlow::Settings{
        .transport = std::make_shared<CurlTransport>(userAgent("signin-test")),
        .issuer = URL::parse(service.baseURL()).value(),
        .state = SharedState(Preferences::suite(preferences.path(), "group.test")),
        .pages = test::testPages(),
        .browser = chromium,
    });

    const SignInFlow::Result result = flow.run();
    EXPECT_EQ(result.email, email);
    EXPECT_FALSE(result.tokens.accessToken.empty());
    const test::ProcessResult rendered = chromium->rendered();
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
    // The address must appear with &, < and > escaped, which shows the page inserted it as text;
    // for example "<b>" must arrive as "&lt;b&gt;".
    EXPECT_NE(rendered.out.find("Connected to <span class=\"email\">alex&amp;&lt;b&gt;x&lt;/b&gt;@example.com</span>"),
              std::string::npos)
        << rendered.out;
}

}  // namespace
}  // namespace orvel::app
