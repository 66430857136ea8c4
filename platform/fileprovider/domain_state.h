#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileprovider/error.h"

namespace orvel::fp {

// Options of a disconnection; the platform's bit values.
namespace DisconnectOption {
inline constexpr std::uint32_t temporary = 1;
}

// What the domain's state.json holds: whether the domain is registered and
// connected, why it was disconnected, the errors the application has declared
// resolved (domain and code only) and the mount point of a host.
struct DomainState {
    std::string displayName;
    bool registered = false;
    bool connected = true;
    std::optional<std::string> disconnectReason;
    std::uint32_t disconnectOptions = 0;
    std::vector<Error> resolvedErrors;
    std::optional<std::filesystem::path> mountPoint;

    bool operator==(const DomainState&) const = default;
};

[[nodiscard]] std::string encodeDomainState(const DomainState& state);

// The state in `file`; none when the file is missing or cannot be decoded
// (such a domain counts as not registered, and adding it writes a fresh
// state). Other read failures throw fp::Error.
[[nodiscard]] std::optional<DomainState> readDomainState(const std::filesystem::path& file);
// Replaces `file` atomically (mode 0600); failures throw fp::Error.
void writeDomainState(const std::filesystem::path& file, const DomainState& state);

}  // namespace orvel::fp
