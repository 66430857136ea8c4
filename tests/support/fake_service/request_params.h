#pragma once

#include <httplib.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::fake {

using Params = std::map<std::string, std::string>;

// The query of a request target, or a form body, as a map. A malformed escape
// or a parameter given twice gives no value (RFC 6749 forbids repeats).
std::optional<Params> uniqueParams(std::string_view formText);
std::optional<Params> queryParams(const httplib::Request& request);

}  // namespace orvel::fake
