#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "Orvel_Drive/mount/mount_launcher.h"

namespace orvel::app {

// The mount program's file name, in the same folder as the application.
inline constexpr std::string_view mountProgramName = "OrvelDriveFileProvider";

// The mount program beside `executable` (the application's own file).
[[nodiscard]] std::filesystem::path mountProgramBeside(const std::filesystem::path& executable);
// The mount program beside the running program's file (/proc/self/exe).
[[nodiscard]] std::filesystem::path mountProgramBesideThisOne();

// Runs `program mount DIR` as a process of its own: in a session of its own,
// so that it outlives the application and the terminal it came from, in "/",
// with stdin, stdout and stderr on /dev/null and no other descriptor of the
// application. A mount runs while `lockFile` is held. A child that ends
// while this object lives is reaped at once; one still running when it goes
// is left running.
class ProcessMountLauncher final : public MountLauncher {
public:
    ProcessMountLauncher(std::filesystem::path program, std::filesystem::path lockFile);
    ~ProcessMountLauncher() override;
    ProcessMountLauncher(const ProcessMountLauncher&) = delete;
    ProcessMountLauncher& operator=(const ProcessMountLauncher&) = delete;

    [[nodiscard]] bool mountRuns() const override;
    void launch(const std::filesystem::path& mountPoint) override;
    // `launch`, answering the child's process id. Throws std::system_error.
    pid_t start(const std::filesystem::path& mountPoint);

private:
    // Waits for children to end and reaps them, until told to stop.
    void reap(const std::stop_token& stop);
    void wake() const;

    std::filesystem::path program_;
    std::filesystem::path lockFile_;
    // Wakes the reaper when a child is added or it must stop.
    int wakeDescriptor_ = -1;
    mutable std::mutex mutex_;
    // Under `mutex_`: children started here that have not ended, with a
    // descriptor that becomes readable when they do.
    std::map<pid_t, int> children_;
    std::jthread reaper_;
};

}  // namespace orvel::app
