#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvel::Base64URL {

// The Base64URL text of the bytes (RFC 4648 section 5) without "=" padding:
// n bytes give ceil(4n/3) characters of A-Z, a-z, 0-9, "-" and "_".
[[nodiscard]] std::string encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string encode(std::string_view bytes);

}  // namespace orvel::Base64URL
