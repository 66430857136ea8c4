#pragma once

#include <string_view>

namespace orvel::host {

// The longest name the mount takes, in bytes, as on a local disk.
inline constexpr std::size_t longestName = 255;

// Whether the mount takes `name` for a new file, a new folder or a rename:
// 0 when it reaches the service exactly as given, else the errno of its
// refusal. Over 255 bytes: ENAMETOOLONG; not UTF-8: EILSEQ; a name the
// service would change (control characters, "\", spaces at either end,
// "." and ".."), one the mount shows in another form (DEL), or one the
// extension refuses (the desktop's bookkeeping files): EINVAL.
[[nodiscard]] int nameRefusal(std::string_view name);

}  // namespace orvel::host
