#pragma once

#include <cstdint>

#include "common/json/json_reader.h"

namespace orvel {

// The service's lenient integers: a JSON integer, a float truncated toward
// zero when it lies in [-2^63, 2^63), or a strict decimal text. Anything else
// is a `json::DecodeError`; an out-of-range or non-finite float never reaches
// a conversion.
[[nodiscard]] std::int64_t decodeFlexibleInt64(const json::Value& value);

}  // namespace orvel
