#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvel::test {

// What a finished program printed and how it ended.
struct ProcessResult {
    int exitCode = -1;  // -1 when a signal ended it
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in this process's environment (stdin is
// /dev/null, no descriptor but the output pipes is passed on), gathers both
// outputs and waits for it to end. Throws std::system_error when it cannot
// be started.
[[nodiscard]] ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace orvel::test
