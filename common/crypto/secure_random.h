#pragma once

#include <cstdint>
#include <span>

namespace orvel {

// Fills `bytes` from the kernel's cryptographically secure generator
// (getrandom(2)), retrying partial reads and interrupted calls. Throws
// std::system_error when the kernel refuses; it never falls back to a weaker
// source.
void fillSecureRandom(std::span<std::uint8_t> bytes);

}  // namespace orvel
