#pragma once

namespace orvel::fake {

// Hangs up the TCP connection between the service's `localPort` and the
// client's `remotePort` on 127.0.0.1, so the client gets no answer at all.
// The HTTP server library hands its handlers no socket, so the connection is
// found among the process's open descriptors. Returns whether one was found.
bool dropConnection(int localPort, int remotePort);

}  // namespace orvel::fake
