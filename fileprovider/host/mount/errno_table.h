#pragma once

#include <cerrno>

#include "platform/fileprovider/error.h"

namespace orvel::host {

// A move of an item to the other space. The service keeps the spaces apart
// and the extension refuses such a move (telling the user through the
// shared status), so the mount refuses it too: ENOTSUP rather than EXDEV,
// since on EXDEV `mv` and file managers quietly copy and delete instead,
// which would do what the service refused and lose the item's identity.
inline constexpr int crossSpaceErrno = ENOTSUP;
// A namespace change while the domain is disconnected (paused): it would need
// the service now. Edits of file contents are still taken and wait.
inline constexpr int disconnectedErrno = EAGAIN;

// The errno the mount answers for an error of the extension (see the table
// in errno_table.cpp); EIO for anything not in it.
[[nodiscard]] int errnoOf(const fp::Error& error);

}  // namespace orvel::host
