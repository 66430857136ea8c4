#pragma once

#include <optional>
#include <string>

#include "core/model/space.h"

namespace orvel {

// Where a new item is created on the service: in the root of `space` when
// `parentId` is none, else in the folder with that id.
struct ServerPlace {
    Space space = Space::personal;
    std::optional<std::string> parentId;

    bool operator==(const ServerPlace&) const = default;
};

}  // namespace orvel
