#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "common/http/http_types.h"
#include "common/http/url.h"
#include "core/auth/server_metadata.h"
#include "core/auth/tokens.h"

namespace orvel::app {

struct EmailLookup {
    std::optional<std::string> email;
    // The tokens the lookup's token manager holds at its end: it may have
    // refreshed them, and with rotation the earlier refresh token is spent.
    Tokens tokens;
};

// The account's e-mail through the drive API with newly granted tokens.
// Never fails: an error, or no answer within `timeout` (the request is then
// cancelled), gives no e-mail.
[[nodiscard]] EmailLookup lookUpEmail(const Tokens& tokens, const std::shared_ptr<HTTPTransport>& transport,
                                      const URL& base, const ServerMetadata& meta, std::chrono::milliseconds timeout);

}  // namespace orvel::app
