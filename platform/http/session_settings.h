#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvel::curl {

// What every transfer of one session shares. The safety rules (http and https
// only, also on redirect; no https-to-http redirect; no caller's credentials
// to another host and no credentials in any URL, first or redirected; TLS
// verification) are not settings: every session applies them.
struct SessionSettings {
    std::string userAgent;
    // Longest wait for a connection to be set up.
    std::chrono::seconds connectTimeout{30};
    // Longest time without data before the transfer fails.
    std::chrono::seconds idleTimeout{30};
    // Longest time for a whole transfer, redirects included; none for no limit.
    std::optional<std::chrono::seconds> totalTimeout;
    // A larger response body fails the transfer; none for no limit.
    std::optional<std::uint64_t> maxResponseBytes;
    // When set, the only certificate authorities trusted (PEM), in place of the
    // system's; a loopback TLS server in tests is the one user. Verification stays on.
    std::optional<std::string> trustedCertificatesPEM;
    long maxRedirects = 10;
};

}  // namespace orvel::curl
