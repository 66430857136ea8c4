/*
 * Exact matches, plus every name that begins with "._".
 */
#include "fileprovider/refused_names.h"

namespace orvel {

bool isRefusedName(std::string_view name) {
    return name == ".DS_Store" || name.starts_with("._") || name == ".localized" || name == "Icon\r";
}

}  // namespace orvel
