#pragma once

#include <cstdint>
#include <string>

#include "platform/localization.h"

namespace orvel::app {

// A byte count as people read it: 1024-based, in KB, MB, GB or TB only
// (never plain bytes, nothing above TB), the number in the table language's
// digits and separators, without trailing zeros: no decimals for KB, one for
// MB, two for GB and TB. A count that is not zero never reads "0 KB".
// The unit words come from the table ("bytes.kb %@" ... "bytes.tb %@").
[[nodiscard]] std::string byteText(std::int64_t bytes, const LocalizationTable& table);

// The same in the current table.
[[nodiscard]] std::string byteText(std::int64_t bytes);

}  // namespace orvel::app
