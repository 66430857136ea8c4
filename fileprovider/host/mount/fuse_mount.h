#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "fileprovider/host/mount/mounted_drive.h"

namespace orvel::host {

// Serves `drive` through the kernel's FUSE 3 interface at `folder` until the
// process gets SIGINT, SIGTERM or SIGHUP or the folder is unmounted from
// outside, then unmounts. `mounted` runs once the folder shows the drive,
// before the first request is served. Requests run on several threads. Throws HostError
// when the folder cannot be mounted (no /dev/fuse, no permission, not an
// empty folder of ours).
// `folderOpened`, when given, runs before a folder's entries are read, with
// the kernel's path of the folder (it may wait a short while for a listing).
void serveMount(MountedDrive& drive, const std::filesystem::path& folder, const std::function<void()>& mounted,
                const std::function<void(std::string_view)>& folderOpened = {});

}  // namespace orvel::host
