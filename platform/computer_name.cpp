/*
 * Finds the name to show for this computer: the PRETTY_HOSTNAME value from a machine-info file,
 * then the kernel host name, then a fixed fallback. The file is scanned line by line and the first
 * line starting with the key wins. Its value is unquoted before use.
 */
#include "platform/computer_name.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <fstream>
#include <string_view>

namespace orvel {
namespace {

constexpr std::string_view prettyHostNameKey = "PRETTY_HOSTNAME=";

// A value of an environment-style file: quotes removed, backslash escapes read.
std::string unquoted(std::string_view value) {
    // Quotes are stripped only when the value has at least two characters and starts and ends with
    // the same quote character, so a lone quote is kept as written.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash is dropped and the character after it kept as is, so a\"b gives a"b. A
        // trailing backslash with nothing after it stays.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text.push_back(value[i]);
    }
    return text;
}

std::string prettyHostName(const std::filesystem::path& machineInfo) {
    std::ifstream file(machineInfo);
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with(prettyHostNameKey))
            return unquoted(std::string_view(line).substr(prettyHostNameKey.size()));
    }
    return {};
}

}  // namespace

std::string computerName(const std::filesystem::path& machineInfo) {
    // An empty pretty name, or a missing or unreadable file, falls through to the host name.
    if (std::string pretty = prettyHostName(machineInfo); !pretty.empty()) return pretty;
    std::array<char, HOST_NAME_MAX + 1> host{};
    // The buffer is zero-filled and one byte less than its size is passed, so the last byte stays
    // a terminator even if the name is cut short.
    if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0') return std::string(host.data());
    return "Mac";
}

}  // namespace orvel
