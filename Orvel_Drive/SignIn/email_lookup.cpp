#include "Orvel_Drive/SignIn/email_lookup.h"

#include <future>
#include <stop_token>
#include <thread>

#include "common/concurrency/cancellation.h"
#include "core/api/drive_api.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/oauth_client.h"
#include "core/auth/token_manager.h"

namespace orvel::app {

EmailLookup lookUpEmail(const Tokens& tokens, const std::shared_ptr<HTTPTransport>& transport, const URL& base,
                        const ServerMetadata& meta, std::chrono::milliseconds timeout) {
    // The tokens are not stored anywhere yet, so the lookup keeps them in
    // memory and needs no refresh lock.
    auto storage = std::make_shared<MemoryTokenStorage>(tokens);
    auto manager = std::make_shared<TokenManager>(storage, OAuthClient(transport, base), meta);
    const DriveAPI api(base, transport, manager);

    std::stop_source stop;
    std::promise<std::optional<std::string>> answer;
    std::future<std::optional<std::string>> found = answer.get_future();
    std::thread worker([&api, token = stop.get_token(), answer = std::move(answer)]() mutable {
        const CancellationScope scope(token);
        try {
            answer.set_value(api.whoAmI());
        } catch (...) {
            answer.set_value(std::nullopt);
        }
    });
    std::optional<std::string> email;
    if (found.wait_for(timeout) == std::future_status::ready) email = found.get();
    // A lookup still running is cancelled; the transport ends it promptly.
    stop.request_stop();
    worker.join();
    return EmailLookup{std::move(email), storage->load().value_or(tokens)};
}

}  // namespace orvel::app
