#include "Orvel_Drive/mount/mount_launcher.h"

#include <exception>

#include "Orvel_Drive/mount/mount_point.h"

namespace orvel::app {

std::optional<MountProblem> ensureMounted(MountLauncher& launcher, const std::filesystem::path& mountPoint) {
    // A running mount's folder holds the drive: checked first, so it is
    // never taken for a folder in use.
    if (launcher.mountRuns()) return std::nullopt;
    if (std::optional<MountProblem> problem = prepareMountPoint(mountPoint)) return problem;
    try {
        launcher.launch(mountPoint);
    } catch (const std::exception&) {
        return MountProblem::couldNotStart;
    }
    return std::nullopt;
}

}  // namespace orvel::app
