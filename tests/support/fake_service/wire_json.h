#pragma once

#include "tests/support/fake_service/fake_drive.h"
#include "tests/support/fake_service/fake_item.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace orvel::fake {

// A DriveItem on the wire: optional fields only when present.
nlohmann::json itemJSON(const FakeItem& item);
nlohmann::json changePageJSON(const ChangePage& page);
nlohmann::json listingJSON(const Listing& listing);

// The JSON object body of a drive request; anything but an
// "application/json" object is refused as a DriveFailure.
nlohmann::json jsonObjectBody(const httplib::Request& request);

// Typed members of a request body; a wrong type is refused as a DriveFailure.
std::string requiredText(const nlohmann::json& body, const std::string& key);
std::optional<std::string> optionalText(const nlohmann::json& body, const std::string& key);
std::int64_t requiredInteger(const nlohmann::json& body, const std::string& key);

}  // namespace orvel::fake
