/*
 * Parses strict signed decimals: one sign is stripped, every remaining byte must be a digit, the
 * magnitude is read unsigned and then range-checked for its sign.
 */
#include "common/text/decimal.h"

#include <charconv>

namespace orvel {

std::optional<std::int64_t> parseDecimalInt64(std::string_view text) noexcept {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // "", "+" and "-" are all rejected here.
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parse the magnitude as unsigned so that INT64_MIN's magnitude fits.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars reports result_out_of_range for magnitudes above UINT64_MAX, so very long digit
    // runs fail here.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t maxPositive = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        // "-9223372036854775808" gives INT64_MAX + 1, returned as INT64_MIN directly because
        // negating it as an int64 would overflow.
        if (magnitude > maxPositive + 1) return std::nullopt;
        if (magnitude == maxPositive + 1) return INT64_MIN;
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace orvel
