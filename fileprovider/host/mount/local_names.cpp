/*
 * Gives each child of a folder a local name unique among the names already given and those isHeld
 * reports. It makes three passes over the children sorted by identifier: first keep a previous
 * name that is still one of the child's candidates, then take the plain candidate, then count
 * suffixed candidates up from 2. All passes share one names map and one given set, so each pass
 * sees the earlier picks.
 */
#include "fileprovider/host/mount/local_names.h"

#include <algorithm>
#include <set>

#include "fileprovider/host/fetched_file.h"

namespace orvel::host {
namespace {

// Keeps the number read from a name from overflowing; no folder gets near it.
constexpr int maxAttempt = 10000000;

bool isCandidateOf(const std::string& localName, const std::string& name) {
    if (localName == candidateName(name, 1)) return true;
    // A suffixed candidate ends with " (N)" before the extension; try that N.
    const std::size_t open = localName.rfind(" (");
    if (open == std::string::npos) return false;
    const std::size_t close = localName.find(')', open);
    if (close == std::string::npos) return false;
    int attempt = 0;
    for (std::size_t at = open + 2; at < close; ++at) {
        const char digit = localName[at];
        // The bound is checked before multiplying, so attempt stays near 10^8 at most and fits an
        // int; any non-digit, as in " (a)", rejects the name.
        if (digit < '0' || digit > '9' || attempt > maxAttempt) return false;
        attempt = attempt * 10 + (digit - '0');
    }
    // Empty digits give 0 and candidate 1 was tested above, so only 2 and up count here; for "
    // (12)" the loop reads 1, then 12.
    return attempt >= 2 && localName == candidateName(name, attempt);
}

}  // namespace

std::map<fp::ItemIdentifier, std::string> assignLocalNames(std::vector<NamedChild> children) {
    return assignLocalNames(std::move(children), [](std::string_view) { return false; });
}

std::map<fp::ItemIdentifier, std::string> assignLocalNames(std::vector<NamedChild> children,
                                                           const std::function<bool(std::string_view)>& isHeld) {
    // Sorting makes every pass, and so the result, independent of the order the children came in.
    std::sort(children.begin(), children.end(),
              [](const NamedChild& a, const NamedChild& b) { return a.identifier < b.identifier; });
    std::map<fp::ItemIdentifier, std::string> names;
    std::set<std::string, std::less<>> given;
    const auto taken = [&](const std::string& name) { return given.contains(name) || isHeld(name); };
    const auto give = [&](const NamedChild& child, const std::string& localName) {
        names.emplace(child.identifier, localName);
        given.insert(localName);
    };

    for (const NamedChild& child : children) {
        // A previous name that another child already kept, or that isHeld reports, is dropped;
        // among equal claims the smaller identifier wins.
        if (child.previousLocalName.empty() || taken(child.previousLocalName)) continue;
        if (isCandidateOf(child.previousLocalName, child.name)) give(child, child.previousLocalName);
    }
    for (const NamedChild& child : children) {
        if (names.contains(child.identifier)) continue;
        std::string plain = candidateName(child.name, 1);
        if (!taken(plain)) give(child, plain);
    }
    for (const NamedChild& child : children) {
        if (names.contains(child.identifier)) continue;
        // Each other child holds one name, so this ends within the folder's size + 1 tries.
        for (int attempt = 2;; ++attempt) {
            std::string candidate = candidateName(child.name, attempt);
            if (!taken(candidate)) {
                give(child, candidate);
                break;
            }
        }
    }
    return names;
}

}  // namespace orvel::host
