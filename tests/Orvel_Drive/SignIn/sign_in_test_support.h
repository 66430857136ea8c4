#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Orvel_Drive/SignIn/page_maker.h"
#include "Orvel_Drive/SignIn/sign_in_error.h"
#include "Orvel_Drive/SignIn/url_opener.h"
#include "common/http/http_types.h"

namespace orvel::app {

inline void PrintTo(const SignInError& error, std::ostream* out) {
    *out << error.what();
    if (error.text()) *out << " text: " << *error.text();
}

}  // namespace orvel::app

namespace orvel::test {

// Plays the browser with the HTTP transport: fetches the authorization page
// on a thread of its own and follows its redirect to the loopback listener,
// which answers once the flow has finished.
class FetchingBrowser final : public app::URLOpener {
public:
    explicit FetchingBrowser(std::shared_ptr<HTTPTransport> transport) : transport_(std::move(transport)) {}
    ~FetchingBrowser() override {
        for (std::thread& visit : visits_) visit.join();
    }

    bool open(const URL& url) override {
        std::lock_guard lock(mutex_);
        auto shown = std::make_shared<std::promise<HTTPResponse>>();
        pages_.push_back(shown->get_future());
        visits_.emplace_back([transport = transport_, shown, text = url.text] {
            try {
                shown->set_value(transport->send(HTTPRequest{"GET", text, {}, std::nullopt}));
            } catch (...) {
                shown->set_exception(std::current_exception());
            }
        });
        return true;
    }

    // Whether the last visit got its page within `wait`.
    bool lastPageShownWithin(std::chrono::milliseconds wait) {
        std::lock_guard lock(mutex_);
        return pages_.back().wait_for(wait) == std::future_status::ready;
    }

    // What the browser was shown in its last visit.
    HTTPResponse lastPage() {
        std::lock_guard lock(mutex_);
        return pages_.back().get();
    }

private:
    std::shared_ptr<HTTPTransport> transport_;
    std::mutex mutex_;
    std::vector<std::future<HTTPResponse>> pages_;
    std::vector<std::thread> visits_;
};

// Records the pages it is asked to open and takes them or not; opens nothing.
class RecordingBrowser final : public app::URLOpener {
public:
    explicit RecordingBrowser(bool takes = true) : takes_(takes) {}

    bool open(const URL& url) override {
        opened_.set_value(url);
        return takes_;
    }
    // The page it was asked to open, once it was.
    std::future<URL>& opened() { return opened_future_; }
    bool wasAsked() { return opened_future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    bool takes_;
    std::promise<URL> opened_;
    std::future<URL> opened_future_ = opened_.get_future();
};

// The listener's port, read from the redirect URI inside an authorization page's address.
inline std::uint16_t redirectPort(const URL& page) {
    std::smatch match;
    if (!std::regex_search(page.text, match, std::regex("127\\.0\\.0\\.1%3A([0-9]+)%2Fcallback"))) return 0;
    return static_cast<std::uint16_t>(std::stoi(match[1].str()));
}

inline app::PageMaker testPages() {
    return app::PageMaker{BrowserPageText{.lang = "en",
                                          .connectedTo = "Connected to %@",
                                          .connected = "Connected",
                                          .hint = "Close this tab",
                                          .failTitle = "Sign-in failed",
                                          .failHint = "Try again",
                                          .denied = "You refused access",
                                          .generic = "Something went wrong",
                                          .footer = "Orvel"},
                          "", "The keyring was not available"};
}

}  // namespace orvel::test
