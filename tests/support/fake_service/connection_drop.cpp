/*
 * Finds a connection by scanning the process's descriptor directory under /proc, matching each
 * socket's local and peer ports, and shuts down the first match. Only ports are compared, not
 * addresses.
 */
#include "tests/support/fake_service/connection_drop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvel::fake {

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // Other address families give -1, which matches no real port.
    return -1;
}

bool connects(int fd, int localPort, int remotePort) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    // getsockname fails on descriptors that are not sockets and getpeername on sockets that are
    // not connected, such as listeners, so both kinds are skipped.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
    return portOf(local) == localPort && portOf(peer) == remotePort;
}

}  // namespace

bool dropConnection(int localPort, int remotePort) {
    std::error_code error;
    // With the error_code overload, a directory that cannot be opened gives an empty range, so the
    // function returns false instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        // Entries whose names are not whole numbers are not descriptors and are skipped.
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) continue;
        if (connects(fd, localPort, remotePort)) {
            // Shut down, not closed: the server library still owns the descriptor and closes it.
            shutdown(fd, SHUT_RDWR);
            return true;
        }
    }
    return false;
}

}  // namespace orvel::fake
