#pragma once

#include <string_view>

#include "Orvel_Drive/model/app_model_types.h"

namespace orvel::app {

// The status item's symbol for the account phase and the sync status. Only a
// signed-in account looks at the status: right after a sign-in the status
// may still say signed out, and the plain cloud is the honest picture then.
[[nodiscard]] std::string_view statusSymbol(Phase phase, const Status& status);

}  // namespace orvel::app
