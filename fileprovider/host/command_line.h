#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::host {

// The one-shot commands of the program, one request per run, and `mount`,
// which serves the drive as a folder until it is stopped.
enum class Verb { help, item, list, anchor, changes, fetch, makeFolder, put, update, rename, move, remove, mount };

// The word that names `verb` on the command line ("ls" for list, "rm" for remove).
[[nodiscard]] std::string_view rawValue(Verb verb) noexcept;

// A command line the program cannot run; the text says why, briefly.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one run is asked to do.
struct CommandLine {
    Verb verb = Verb::help;
    // The command's operands in order (identifiers, names, local files).
    std::vector<std::string> operands;
    std::optional<std::filesystem::path> out;  // fetch --out DIR
    std::optional<std::string> name;           // put --name N
    bool mayExist = false;                     // put --may-exist
    std::optional<std::string> base;           // update, rm --base V
    bool recursive = false;                    // rm --recursive
    std::optional<std::uint64_t> cacheSize;    // mount --cache-size BYTES
    // --cancel-after MS, on any command.
    std::optional<std::chrono::milliseconds> cancelAfter;

    bool operator==(const CommandLine&) const = default;
};

// Reads the arguments after the program's name. Options may come before,
// between or after the operands; "--" ends the options, so an operand may
// start with "-". Throws UsageError for an unknown command or option, an
// option the command does not take, a missing value or a wrong number of
// operands.
[[nodiscard]] CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The short usage text, ending with a line break.
[[nodiscard]] std::string usageText();

}  // namespace orvel::host
