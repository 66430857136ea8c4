#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// ASCII character classes and case folding, for protocol texts (schemes,
// hosts, header names) whose case rules are ASCII-only whatever the locale.
// Texts for people go through the unicode module instead.
namespace orvel::ascii {

[[nodiscard]] constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool isLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

[[nodiscard]] constexpr bool isAlphanumeric(char c) noexcept { return isLetter(c) || isDigit(c); }

[[nodiscard]] constexpr char lowercased(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] inline std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lowercased(c); });
    return out;
}

[[nodiscard]] constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowercased(x) == lowercased(y); });
}

}  // namespace orvel::ascii
