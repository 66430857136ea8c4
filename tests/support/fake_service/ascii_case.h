#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace orvel::fake {

// Protocol names (header names, auth schemes, media types) fold case in
// ASCII only, whatever the locale.
constexpr char lowercasedASCII(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowercasedASCII(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return lowercasedASCII(c); });
    return out;
}

constexpr bool equalIgnoringASCIICase(std::string_view a, std::string_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lowercasedASCII(x) == lowercasedASCII(y); });
}

}  // namespace orvel::fake
