#pragma once

#include <filesystem>
#include <optional>

namespace orvel::app {

// Why the drive's folder was not mounted.
enum class MountProblem {
    // Something other than an empty folder or a mount of the drive is there.
    folderInUse,
    // The folder could not be made, or the program could not be started.
    couldNotStart,
};

// Starts the system's side that shows the drive as a folder
// (`OrvelDriveFileProvider mount DIR`). Used from one worker at a time.
class MountLauncher {
public:
    virtual ~MountLauncher() = default;

    // True when a mount of the domain runs now, or one started here has not
    // ended yet.
    [[nodiscard]] virtual bool mountRuns() const = 0;
    // Starts a mount at `mountPoint`, which is ready for it. Throws
    // std::exception when the program cannot be started.
    virtual void launch(const std::filesystem::path& mountPoint) = 0;
};

// Starts the mount at `mountPoint` unless one runs already. None when it runs
// now or was started; a mount that fails later is not seen here.
[[nodiscard]] std::optional<MountProblem> ensureMounted(MountLauncher& launcher,
                                                        const std::filesystem::path& mountPoint);

}  // namespace orvel::app
