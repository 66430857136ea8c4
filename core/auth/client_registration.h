#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json/json_reader.h"

namespace orvel {

// The answer to a dynamic client registration (RFC 7591).
struct ClientRegistration {
    std::string client_id;
    std::optional<std::vector<std::string>> redirect_uris;

    [[nodiscard]] static ClientRegistration decode(const json::Value& value);

    bool operator==(const ClientRegistration&) const = default;
};

}  // namespace orvel
