#pragma once

namespace orvel::app {

// The argument that starts an instance replacing the running one.
inline constexpr const char* replaceArgument = "--replace";

// The application program: one instance per user, the model and its desktop,
// and the delegate that shows them. Returns the exit status.
[[nodiscard]] int runApplication(int argc, char** argv);

// Starts a new instance that takes over from this one; this one then quits
// when asked by it. False when the new one could not be started.
[[nodiscard]] bool relaunchApplication();

}  // namespace orvel::app
