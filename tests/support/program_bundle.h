#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace orvel::test {

// Puts a copy of `program` into `folder` beside an Info.json and the
// localisation tables, so that the copy reads this bundle instead of the
// build's: the Info.json of `resources` with the text entries of `info` put
// over it (OrvelBaseURL, OrvelAppGroup, OrvelKeychainGroup). Returns the
// copy's path. Throws std::system_error or std::runtime_error.
std::filesystem::path makeProgramBundle(const std::filesystem::path& folder, const std::filesystem::path& program,
                                        const std::filesystem::path& resources,
                                        const std::map<std::string, std::string>& info);

}  // namespace orvel::test
