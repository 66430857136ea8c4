/*
 * Builds a test copy of a program bundle in folder. The program binary and the localization tree
 * are copied over whatever is there. Info.json is read from resources, each entry of info is set
 * on it as a string value, and it is written back with two-space indentation. The copied program's
 * path is returned; a missing or unwritable Info.json throws, as do failing copies.
 */
#include "tests/support/program_bundle.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace orvel::test {

std::filesystem::path makeProgramBundle(const std::filesystem::path& folder, const std::filesystem::path& program,
                                        const std::filesystem::path& resources,
                                        const std::map<std::string, std::string>& info) {
    namespace fs = std::filesystem;
    // Does nothing when the folder already exists.
    fs::create_directories(folder);
    // A copy, not a link: the program finds its bundle from its own path.
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::copy(resources / "localization", folder / "localization",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    std::ifstream productionInfo(resources / "Info.json");
    if (!productionInfo) throw std::runtime_error("no Info.json in " + resources.string());
    nlohmann::json dictionary = nlohmann::json::parse(productionInfo);
    // An existing key is overwritten and a new one added, so production values remain unless info
    // names them.
    for (const auto& [key, value] : info) dictionary[key] = value;
    std::ofstream written(folder / "Info.json", std::ios::trunc);
    written << dictionary.dump(2) << '\n';
    if (!written.flush()) throw std::runtime_error("cannot write " + (folder / "Info.json").string());
    return copy;
}

}  // namespace orvel::test
