#pragma once

#include <filesystem>
#include <string_view>

#include "platform/bundle.h"
#include "platform/localization.h"

namespace orvel::app::testing {

// The source tree's resources folder, which the application installs as its
// bundle: tests check the texts and pictures that actually ship.
inline std::filesystem::path shippedResourcesFolder() {
    return (std::filesystem::path(__FILE__).parent_path() / "../../../../resources").lexically_normal();
}

inline LocalizationTable shippedTable(std::string_view language) {
    return LocalizationTable::load(Bundle::load(shippedResourcesFolder()), language);
}

}  // namespace orvel::app::testing
