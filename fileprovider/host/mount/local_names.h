#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileprovider/item.h"

namespace orvel::host {

// One item of a folder as far as its local name goes.
struct NamedChild {
    fp::ItemIdentifier identifier;
    std::string name;  // the service's name
    // The local name the item was shown under so far, if any.
    std::string previousLocalName;
};

// The local name of every child of one folder (by identifier), unique within
// the folder: the service name through fp::safeComponent, and "name (2).ext",
// "name (3).ext" ... (see candidateName) for the ones that would collide.
// Names are stable, so that an open path does not start naming another item:
// a child keeps its previous local name while that is still one of its
// candidates and no other child kept it; then plain names go to the children
// that can have them, then suffixes, each in identifier order. The result
// depends only on the children given, not on their order.
[[nodiscard]] std::map<fp::ItemIdentifier, std::string> assignLocalNames(std::vector<NamedChild> children);
// The same for some children of a folder whose other children keep the names
// they hold (`isHeld`): what the whole folder would give these children, when
// the others' names stay as they are (as they do: each keeps its own name).
[[nodiscard]] std::map<fp::ItemIdentifier, std::string> assignLocalNames(
    std::vector<NamedChild> children, const std::function<bool(std::string_view)>& isHeld);

}  // namespace orvel::host
