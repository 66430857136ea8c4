#pragma once

#include <string>
#include <string_view>

namespace orvel::fp {

// The one way a service name becomes a component of a local path: "/" and
// control characters become "_"; "", "." and ".." become "_", "_." and "_..";
// the result is cut to 255 bytes at a UTF-8 character boundary. Items keep
// the service's own name; only local paths use this form.
[[nodiscard]] std::string safeComponent(std::string_view name);

}  // namespace orvel::fp
