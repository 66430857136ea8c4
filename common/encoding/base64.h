#pragma once

#include <string>
#include <string_view>

namespace orvel::Base64 {

// The standard Base64 text of the bytes (RFC 4648 section 4), padded with
// "=" and without line breaks, as data URLs carry it.
[[nodiscard]] std::string encode(std::string_view bytes);

}  // namespace orvel::Base64
