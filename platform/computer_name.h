#pragma once

#include <filesystem>
#include <string>

namespace orvel {

// The name of this computer as its user knows it: the pretty host name the
// system keeps in /etc/machine-info, else the host name, else "Mac" (the name
// conflict copies have always used when a computer has none).
[[nodiscard]] std::string computerName(const std::filesystem::path& machineInfo = "/etc/machine-info");

}  // namespace orvel
