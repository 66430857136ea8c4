#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace orvel::host {

// The exit statuses of the program.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// One run of OrvelDriveFileProvider with the arguments after its name: plays
// the system's side for the domain of the running program's bundle. Refuses
// a domain that is not registered (FileProvider -2013) or is disconnected,
// removes what the domain's temporary folder has held for more than a day,
// runs the command against the extension (see HostCommands) and waits for
// its answer. JSON lines go to `out`; an error goes to `err` as its domain
// and code (and description), bad usage with the usage text. Returns the
// exit status.
[[nodiscard]] int runHost(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

}  // namespace orvel::host
