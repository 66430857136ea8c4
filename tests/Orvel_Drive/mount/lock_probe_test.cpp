#include "Orvel_Drive/mount/lock_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace orvel::app {
namespace {

// A descriptor of the test's own on `file`, locked with `operation`.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& file, int operation)
        : descriptor_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(descriptor_, operation | LOCK_NB), 0);
    }
    ~LockHolder() { ::close(descriptor_); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    int descriptor_;
};

TEST(LockProbe, SeesAHeldLockAndLeavesAFreeOneFree) {
    orvel::test::TempFolder folder;
    const std::filesystem::path lock = folder / "mount.lock";

    EXPECT_FALSE(isLockHeld(lock));
    EXPECT_FALSE(std::filesystem::exists(lock));  // looking creates nothing

    std::ofstream(lock).close();
    EXPECT_FALSE(isLockHeld(lock));
    {
        // Let go after the look: another can take it at once.
        LockHolder after(lock, LOCK_EX);
    }
    for (int operation : {LOCK_EX, LOCK_SH}) {
        LockHolder holder(lock, operation);
        EXPECT_TRUE(isLockHeld(lock)) << operation;
    }
    EXPECT_FALSE(isLockHeld(lock));
}

}  // namespace
}  // namespace orvel::app
