#pragma once

#include <cstddef>
#include <string_view>

// Decoding one UTF-8 sequence, inline so that byte loops (the JSON writer's
// escaping) can check validity in the same pass instead of a second one.
namespace orvel::utf8 {

// One step of UTF-8 decoding (Unicode table 3-7). On ill-formed input `valid`
// is false and `length` is the maximal subpart to skip (at least one byte).
struct Decoded {
    char32_t scalar = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The sequence that starts at `at` (which must be inside `text`).
[[nodiscard]] constexpr Decoded decodeAt(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t scalar = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        scalar = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        scalar = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        scalar = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {};
    }

    std::size_t length = 1;
    for (std::size_t k = 0; k < needed; ++k) {
        if (at + length >= text.size()) return {0, length, false};
        const unsigned char next = byte(at + length);
        if (next < low || next > high) return {0, length, false};
        scalar = scalar << 6 | (next & 0x3F);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {scalar, length, true};
}

}  // namespace orvel::utf8
