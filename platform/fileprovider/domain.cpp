/*
 * Checks domain identifiers against a fixed byte-level rule and turns a failure into the Cocoa
 * invalid-file-name error. Characters are tested byte by byte, so any non-ASCII byte fails.
 */
#include "platform/fileprovider/domain.h"

#include <algorithm>

#include "platform/fileprovider/error.h"

namespace orvel::fp {
namespace {

constexpr std::size_t maxIdentifierBytes = 255;

bool isIdentifierCharacter(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

bool isValidDomainIdentifier(std::string_view identifier) noexcept {
    if (identifier.empty() || identifier.size() > maxIdentifierBytes) return false;
    // Both are made only of allowed characters, so they have to be rejected by name.
    if (identifier == "." || identifier == "..") return false;
    return std::all_of(identifier.begin(), identifier.end(), isIdentifierCharacter);
}

void requireValidDomainIdentifier(std::string_view identifier) {
    if (!isValidDomainIdentifier(identifier)) throw Error::cocoa(CocoaCode::fileWriteInvalidFileName);
}

}  // namespace orvel::fp
