/*
 * Calls getrandom in a loop until every byte is filled, because one call may return fewer bytes
 * than asked.
 */
#include "common/crypto/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace orvel {

void fillSecureRandom(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                // An interrupted call is retried from the same offset, keeping the bytes already
                // filled.
                continue;
            }
            throw std::system_error(errno, std::system_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace orvel
