#pragma once

#include <string>

namespace orvel {

// A fresh random (version 4) UUID in its canonical upper-case text form,
// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX", from the kernel's secure generator.
// Throws std::system_error when the kernel refuses.
[[nodiscard]] std::string randomUUID();

}  // namespace orvel
