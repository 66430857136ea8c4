#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "core/auth/memory_token_storage.h"
#include "core/auth/token_manager.h"
#include "shared/transport/curl_transport.h"
#include "tests/support/fake_service/fake_drive_service.h"

namespace orvel::test {

// The fake service on a loopback port, the real libcurl transport, and a
// helper that turns tokens the service handed out into stored `Tokens`.
class ServiceTest : public ::testing::Test {
protected:
    fake::FakeDriveService service;
    std::shared_ptr<HTTPTransport> transport = std::make_shared<CurlTransport>(userAgent("integration"));
    URL issuer = URL::parse(service.baseURL()).value();

    OAuthClient oauth() const { return OAuthClient(transport, issuer); }

    // Tokens as the service issued them, expiring `secondsLeft` from now by our clock.
    static Tokens stored(const fake::IssuedTokens& issued, double secondsLeft) {
        return Tokens{issued.accessToken, issued.refreshToken, secondsSince1970(systemNow()) + secondsLeft,
                      issued.clientId, issued.scope};
    }

    // A manager as both programs build one: no metadata yet, the system clock.
    std::shared_ptr<TokenManager> manager(std::shared_ptr<TokenStorage> storage,
                                          std::shared_ptr<RefreshLock> lock = nullptr) const {
        return std::make_shared<TokenManager>(std::move(storage), oauth(), std::nullopt, std::move(lock));
    }
};

}  // namespace orvel::test
