#pragma once

#include <stdexcept>

namespace orvel::host {

// A refusal or failure of the program itself, not of the extension or the
// platform (a paused domain, an operation without an answer): its text is
// printed as it is.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvel::host
