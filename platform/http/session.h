#pragma once

#include <memory>
#include <string>

#include "common/http/http_types.h"
#include "platform/http/session_settings.h"
#include "platform/http/transfer.h"

namespace orvel::curl {

class ConnectionCache;

// Stands in for the platform's URL session: settings and a connection cache
// shared by every transfer made through it. Copies share both; transfers may
// run on many threads at once.
class Session {
public:
    explicit Session(SessionSettings settings);

    [[nodiscard]] const SessionSettings& settings() const noexcept { return *settings_; }

    // Prepares one transfer. Throws TransferError before anything is sent when
    // the URL is not http or https (not HTTP), or the method or a header field
    // cannot be sent as it is (unsendable request).
    [[nodiscard]] Transfer transfer(std::string method, std::string url, const HTTPHeaders& headers) const;

private:
    std::shared_ptr<const SessionSettings> settings_;
    std::shared_ptr<ConnectionCache> cache_;
};

}  // namespace orvel::curl
