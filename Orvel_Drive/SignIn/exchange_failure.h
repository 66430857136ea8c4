#pragma once

#include <exception>
#include <string>

namespace orvel::app {

// What the browser's failure page says went wrong in a failed code exchange:
// the authorization server's status, error code and description, or the
// kind of transport or service failure; never a token, code or body. Empty
// when there is nothing to say beyond the generic text.
[[nodiscard]] std::string exchangeFailureReason(std::exception_ptr failure);

}  // namespace orvel::app
