#pragma once

#include <string>
#include <string_view>

namespace orvel::fp {

// Stands in for the platform's file-provider domain: one tree of items that
// an extension serves, known to the system by its identifier.
struct Domain {
    std::string identifier;
    std::string displayName;

    bool operator==(const Domain&) const = default;
};

// The identifier also names the domain's folder, so it is held to what is
// safe there as it stands: 1 to 255 ASCII letters, digits, ".", "_" and "-",
// and not "." or "..".
[[nodiscard]] bool isValidDomainIdentifier(std::string_view identifier) noexcept;

// Refuses an identifier that is not valid with the Cocoa error "invalid file
// name" (514): the platform's answer to a name it cannot use for a file.
void requireValidDomainIdentifier(std::string_view identifier);

}  // namespace orvel::fp
