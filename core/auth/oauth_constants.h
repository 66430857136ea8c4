#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel::OAuth {

inline constexpr std::string_view scope = "drive offline_access";
// The redirect URI given at registration, without a port.
inline constexpr std::string_view registeredRedirect = "http://127.0.0.1/callback";
inline constexpr std::string_view callbackPath = "/callback";

// The redirect URI of one authorization request on the listener's port.
[[nodiscard]] inline std::string redirectURI(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/callback";
}

}  // namespace orvel::OAuth
