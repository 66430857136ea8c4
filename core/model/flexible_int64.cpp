#include "core/model/flexible_int64.h"

#include <cmath>
#include <string>

#include "common/text/decimal.h"

namespace orvel {

std::int64_t decodeFlexibleInt64(const json::Value& value) {
    if (value.isInt64()) return value.int64();
    if (value.isNumber()) {
        // Also the path of integers above INT64_MAX: they are the floats they read as.
        const double number = value.number();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (!std::isfinite(number) || number < -limit || number >= limit) {
            value.fail("number out of the 64-bit range");
        }
        return static_cast<std::int64_t>(std::trunc(number));
    }
    const std::string_view text = value.stringView();
    if (auto parsed = parseDecimalInt64(text)) return *parsed;
    value.fail("not an integer: " + std::string(text));
}

}  // namespace orvel
